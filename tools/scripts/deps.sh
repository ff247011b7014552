# Sourced by ./run and ./test: installs the Debian packages a fresh machine lacks,
# and those named as arguments (./test's tools for its window tests).
game_install_deps() {
    local need=()
    local pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev python3 clang libclang-rt-dev clang-format
                "$@")
    for p in "${pkgs[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
    done
    [ ${#need[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
            echo "missing packages: ${need[*]} (install them as root)" >&2
            return 1
        fi
    fi
    echo "installing: ${need[*]}"
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
}
