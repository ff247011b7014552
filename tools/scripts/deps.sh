# Sourced by ./run and ./test: installs the Debian packages a fresh machine lacks.
# The arguments name packages wanted but not needed (./test's tools for its
# window tests, which are skipped without them): a machine that cannot install
# them says so and goes on.
game_install_deps() {
    local need=() want=()
    local pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev python3 clang libclang-rt-dev clang-format)
    for p in "${pkgs[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
    done
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || want+=("$p")
    done
    [ $((${#need[@]} + ${#want[@]})) -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
            [ ${#need[@]} -eq 0 ] && { echo "not installed: ${want[*]} (install them as root; the tests that need them are skipped)" >&2; return 0; }
            echo "missing packages: ${need[*]} (install them as root)" >&2
            return 1
        fi
    fi
    echo "installing: ${need[*]} ${want[*]}"
    if $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" "${want[@]}" >/dev/null; then
        return 0
    fi
    [ ${#need[@]} -eq 0 ] && { echo "not installed: ${want[*]} (the tests that need them are skipped)" >&2; return 0; }
    return 1
}
