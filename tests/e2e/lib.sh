# The steps the headless end-to-end scripts share. A script sources it first:
#   . "$(dirname "$0")/lib.sh"
#   e2e_begin NAME
# and then has $work (a scratch folder, removed on exit) and fail MESSAGE
# (prints "NAME: MESSAGE", runs $e2e_on_fail if the script set it, exits 1).
# Game runs take $game; a run called NAME plays $work/NAME.script and leaves
# $work/NAME.out and $work/NAME.err.

# The Python checks import the readers of e2e_files.py from this folder, and
# leave no compiled copies of them in the source tree.
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PYTHONPATH="$e2e_dir${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1

e2e_begin() {  # e2e_begin NAME
    e2e_name=$1
    e2e_on_fail=
    work=$(mktemp -d)
    # However the script is started (by CTest or by hand), the game keeps the
    # player's files in the folder it runs in, a scratch copy of the data
    # root, and never in the user's own folder; a run that wants another
    # folder names it itself.
    export GAME_PLAYER_DIR=.
    trap 'e2e_capture; rm -rf "$work"' EXIT
}

e2e_fresh() {  # e2e_fresh NAME SHOTS: e2e_begin NAME, and $c a fresh copy of the demo data $data;
    # keep_shots (run on a failure; a script runs it at its end, too) writes
    # the frames of $c as PNG (with $bmp2png) to the folder the variable SHOTS
    # names, when it is set
    e2e_begin "$1"
    e2e_shots=$2
    c="$work/c"
    e2e_on_fail=keep_shots
    cp -r "$data" "$c"
}

keep_shots() {
    local to=${!e2e_shots:-}
    [ -z "$to" ] || e2e_pngs "$c" "$to" "$bmp2png"
}

# E2E_CAPTURE=DIR (tools/scripts/e2e_capture.sh) lists every file the run left
# in its scratch folder with its checksum (not the input scripts, which may
# name the scratch folder, nor an X server's cookie, new at each run), in
# DIR/NAME.sha256, so that two builds' runs can be compared file by file.
e2e_capture() {
    [ -n "${E2E_CAPTURE:-}" ] || return 0
    mkdir -p "$E2E_CAPTURE"
    (cd "$work" && find . -type f ! -name "*.script" ! -name xauthority -print0 | sort -z | xargs -0 -r sha256sum) > "$E2E_CAPTURE/$e2e_name.sha256"
}

fail() {
    echo "$e2e_name: $*" >&2
    [ -z "$e2e_on_fail" ] || "$e2e_on_fail"
    exit 1
}

# The runs raster the 3D views only for the frames their shot lines take
# (GAME_HEADLESS_DRAW=shots): the same flight, the same saves and the same
# shots, in a quarter of the time. E2E_DRAW=all rasters every frame.
e2e_launch() {  # the game headless, as e2e_game and e2e_background describe; run it in a subshell
    local root=$1 name=$2 ticks=$3
    shift 3
    local unset=() vars=() args=(skip_intro)
    while [ $# -gt 0 ]; do
        case $1 in
            --) shift; args=("$@"); break ;;
            -u) unset+=(-u "$2"); shift ;;  # a variable the run goes without (env's -u)
            *) vars+=("$1") ;;
        esac
        shift
    done
    cd "$root" && exec env "${unset[@]}" GAME_BACKEND=headless GAME_HEADLESS_DRAW="${E2E_DRAW:-shots}" GAME_DATA_ROOT="$root" \
        GAME_MAX_TICKS="$ticks" GAME_INPUT_SCRIPT="$work/$name.script" GAME_PLAYER_DIR="$root" "${vars[@]}" \
        "$game" "${args[@]}" >"$work/$name.out" 2>"$work/$name.err"
}

e2e_game() {  # e2e_game ROOT NAME TICKS [VAR=VALUE | -u VAR ...] [-- ARG ...]: the game headless in the
    # data root ROOT, playing $work/NAME.script into $work/NAME.out and .err, the settings VAR=VALUE on
    # top of the run's own (the player's folder is ROOT, the run's scratch copy, unless
    # GAME_PLAYER_DIR=... names another; LD_PRELOAD, GAME_INPUT_SCRIPT ...) and without each -u VAR,
    # started with ARGs (default skip_intro); prints its exit status. The one launch of the headless
    # game the scripts share.
    (e2e_launch "$@")
    echo $?
}

e2e_background() {  # e2e_background ROOT NAME TICKS [VAR=VALUE ...] [-- ARG ...]: e2e_game in the background; $pid
    (e2e_launch "$@") &
    pid=$!
}

e2e_run() {  # e2e_run ROOT NAME TICKS [VAR=VALUE ...] [-- ARG ...]: e2e_game, its script checked first
    e2e_script_sound "$work/$2.script"
    e2e_game "$@"
}

# A pipe that nobody reads (this script holds its reading end, as a stopped
# reader would), filled to the brim: descriptor 7.
stalled_pipe() {
    mkfifo "$work/pipe"
    exec 7<>"$work/pipe"
    python3 - "$work/pipe" <<'FILL' || fail "the pipe could not be filled"
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
try:
    while True:
        os.write(fd, b"x" * 4096)
except BlockingIOError:
    pass
FILL
}

e2e_script_sound() {  # e2e_script_sound FILE: every line of the input script FILE reaches the game as written
    local problems
    problems=$(python3 -c 'import sys, e2e_files; print("\n".join(e2e_files.script_problems(sys.argv[1])))' "$1") ||
        fail "$1: could not be read"
    [ -z "$problems" ] || fail "$(basename "$1"): $problems"
}

e2e_sane() {  # e2e_sane NAME: the run's log holds no sanitizer report
    ! grep -q "runtime error\|AddressSanitizer" "$work/$1.err" || { cat "$work/$1.err"; fail "$1: the sanitizers complained"; }
}

e2e_fly() {  # e2e_fly ROOT NAME TICKS: e2e_run, which must end clean with status 0
    local code
    code=$(e2e_run "$1" "$2" "$3")
    e2e_sane "$2"
    [ "$code" = 0 ] || { cat "$work/$2.err"; fail "the flight ended with $code, not 0"; }
}

e2e_saved() {  # e2e_saved ROOT [WHY]: sets $save to the mission saved from the pause menu, which must be there
    save="$1/theater/qor/saved/00010001.sav"
    [ -s "$save" ] || fail "the mission was not saved${2:+ ($2)}"
}

e2e_saved_flight() {  # e2e_saved_flight: the mission FLY on the page shown flies, is saved from the pause
    # menu and ended (run "flight", status 3); sets $save, and $whole to a copy of it
    {
        click 650 586 439         # FLY
        echo "1500 key Escape press"
        echo "1600 key Down press"
        echo "1610 key Down press"
        echo "1620 key Return press"   # SAVE
        echo "1820 key Up press"
        echo "1830 key Return press"   # END MISSION
        echo "2100 key Return press"
    } >"$work/flight.script"
    local code
    code=$(e2e_run "$c" flight 4000)
    e2e_sane flight
    [ "$code" = 3 ] || { tail -5 "$work/flight.err"; fail "the saved flight ended with $code, not 3"; }
    e2e_saved "$c"
    whole="$work/whole.sav"
    cp "$save" "$whole"
}

box_says() {  # box_says FRAME ROW...: the error box on the frame shows these rows, in the game's font ($c's)
    python3 - "$c/cockpit/mfdfnt8.bmp" "$e2e_dir/../../tools/scripts" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from bmp2png import read_bmp
_, font_h, strip, _ = read_bmp(sys.argv[1])
_, _, frame, _ = read_bmp(sys.argv[3])
signs = {"-": 36, ".": 37, "@": 38, "'": 39, "\\": 40, ":": 41, "<": 42, "_": 42, ">": 43, "+": 44, "?": 48}
def glyph(ch):
    if ch.isdigit():
        return ord(ch) - ord("0")
    if ch.isalpha():
        return ord(ch.upper()) - ord("A") + 10
    return signs.get(ch, -1)
for i, row in enumerate(sys.argv[4:]):
    x0, y0 = 320 - len(row) * 6 // 2, 348 + 10 * i
    for k, ch in enumerate(row):
        g = glyph(ch)
        for y in range(font_h if g >= 0 else 0):
            for x in range(6):
                ink = strip[y][g * 6 + x]
                px = x0 + 6 * k + x
                if ink and 224 <= px < 416 and frame[y0 + y][px] != ink:
                    sys.exit(f"row {i + 1} {row!r}: {ch!r} differs at ({px}, {y0 + y})")
PY
}

# The window tests' steps: they keep the game's process in $pid, the X server's in $xvfb, the player's
# folder in $player, and the game's standard error in $work/game.err.
until_true() {  # until_true SECONDS WHAT CMD...: polls CMD (every $poll seconds, 0.2 unless set) until it
    # holds; fails (naming WHAT) after SECONDS
    local within=$1 what=$2
    local limit=$((SECONDS + within))
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || { cat "$work/game.err" 2>/dev/null; fail "$what: not within ${within}s"; }
        sleep "${poll:-0.2}"
    done
}
sums() { (cd "$player" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }
x_start() {  # a fresh X server, $xvfb; $display names it
    # The server lets in only this test's clients (a cookie of its own, in
    # $XAUTHORITY for any display number): tests run side by side, and a game
    # whose server was killed must not open its window on another test's
    # server that took the same number, nor be found there by its searches.
    # -noreset: by default the server starts over when its last client leaves,
    # and a client that connects meanwhile is turned away; a test's polls
    # (xdotool) come and go while the game opens its window.
    export XAUTHORITY="$work/xauthority"
    python3 - "$XAUTHORITY" <<'COOKIE' || fail "no cookie for the X server"
import os, struct, sys
def field(b): return struct.pack('>H', len(b)) + b
with open(sys.argv[1], 'wb') as f:  # family "any", no address, no display number
    f.write(struct.pack('>H', 0xffff) + field(b'') + field(b'') + field(b'MIT-MAGIC-COOKIE-1') + field(os.urandom(16)))
COOKIE
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$work/display" 2>"$work/xvfb.err" &
    xvfb=$!
    disown "$xvfb"  # its end is no news to report
    until_true 60 "the X server starts" grep -q '[0-9]' "$work/display"
    display=":$(tr -dc 0-9 <"$work/display")"
}

e2e_homeguard_captain() {  # e2e_homeguard_captain ROOT: on the data root ROOT, the roster's first pilot made a
    # captain, to fly Homeguard (active duty) with the bombers left at home and the flight time asked cut to
    # five seconds, so that every goal but the landing is met at once
    python3 - "$1/qd_exp.dat" "$1/pilots/qorp0001.plt" "$1/theater/qor/guard.own" <<'PY' || fail "the set-up failed"
import struct, sys
from e2e_files import GAME_STATE, PILOT_FILE_HEAD, file_set
state, career, own = sys.argv[1:]
file_set(state, GAME_STATE, mission_file=b'hd:theater\\qor\\guard.msn', mission_kind=1)  # active duty
b = bytearray(open(career, 'rb').read())
pilot = PILOT_FILE_HEAD.view(b).pilot
assert pilot.rank == 0 and len(b) == PILOT_FILE_HEAD.size, (pilot.rank, len(b))
pilot.rank = 1  # captain
open(career, 'wb').write(b)
b = bytearray(open(own, 'rb').read())
must_land, threshold, min_time = struct.unpack_from('<iff', b, len(b) - 12)  # the goals' end
assert must_land == 1 and min_time == 180.0, (must_land, min_time)
struct.pack_into('<f', b, len(b) - 4, 5.0)
open(own, 'wb').write(b)
PY
    printf '\0\0\0\0' >"$1/theater/qor/guard.air"  # no bombers today
}

e2e_record_run() {  # e2e_record_run: on $c, the pilot's record (frame record.bmp) and his active-duty
    # mission's page (debriefing.bmp) opened from the Control Center, then QUIT; run "record", status 0
    {
        click 600 468 372         # RECORD
        echo "690 mouse 620 10 0"
        echo "700 shot record.bmp"
        click 750 620 150         # the active-duty tab
        echo "880 shot debriefing.bmp"
        click 900 620 400         # back to the main page
        click 1000 588 373        # QUIT
        echo "1300 key Return press"
    } >"$work/record.script"
    local code
    code=$(e2e_run "$c" record 5000)
    e2e_sane record
    [ "$code" = 0 ] || { tail -5 "$work/record.err"; fail "the record run ended with $code, not 0"; }
}
courier_shows() {  # courier_shows FRAME X Y WIDTH HEIGHT TEXT: the courier text box in $c's frame holds the text
    python3 "$e2e_dir/frame_text.py" "$c/$1.bmp" "$c/bmps/courier.bmp" "$2" "$3" "$4" "$5" 2 "$6" >/dev/null ||
        fail "$1.bmp does not show \"$6\""
}

e2e_start() {  # e2e_start OWN SPEED ALTITUDE NORTH EAST STATIONS: the ownship file's start, level heading
    # north, and its stores (STATIONS: a Python list of nine (kind, count) pairs)
    python3 - "$@" <<'PY'
import ast, sys
from e2e_files import own_file_set
p, speed, altitude, north, east, stations = sys.argv[1:]
own_file_set(p, speed=float(speed), height=float(altitude), north=float(north), east=float(east),
             angles=(0.0, 0.0, 0.0), stations=ast.literal_eval(stations))
PY
}

e2e_options() {  # e2e_options FILE NAME=BYTE...: bytes of the option block of the game-state block FILE set in place
    python3 - "$@" <<'PY'
import sys
from e2e_files import GAME_STATE
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
options = GAME_STATE.view(b).option_block
for option in sys.argv[2:]:
    name, value = option.split('=')
    setattr(options, name, int(value))
open(p, 'wb').write(b)
PY
}

e2e_keep() {  # e2e_keep FROM: KEEP=DIR keeps the frame dumps of FROM there
    if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$1"/*.bmp "$KEEP"/; fi
}

e2e_pngs() {  # e2e_pngs FROM TO BMP2PNG: every frame dump of FROM as PNG in TO
    mkdir -p "$2"
    for f in "$1"/*.bmp; do [ -f "$f" ] && python3 "$3" "$f" "$2/$(basename "${f%.bmp}").png"; done
    return 0
}

# Input script lines. (The campaign's mission scripts watch their flights
# instead: e2e_drive.py.)
click() {
    printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"
}
keys() {  # keys TICK STEP KEY...: each key pressed STEP ticks after the one before
    local t=$1 step=$2
    shift 2
    for k in "$@"; do echo "$t key $k press"; t=$((t + step)); done
}
fly_from_page() {  # script lines: the active-duty mission on the MISSIONS page's row ROW_Y, at Rookie
    # (no damage), flown; the flight starts about 550 ticks after the last click (1354)
    click 600 50 452          # MISSIONS
    click 650 135 400         # active duty
    click 700 160 "$1"
    click 800 586 439
    click 1100 305 412        # DIFFICULTY
    click 1150 510 402        # Rookie: no damage
    click 1250 586 439
    click 1350 586 439        # FLY
}
save_and_continue() {  # 62 ticks: the pause menu's save, then continue; its lines carry "# save", and
    # no other line may fall between its first and its last (e2e_script_sound)
    printf '%d key %s press # save\n' "$1" Escape $(($1 + 20)) Down $(($1 + 25)) Down $(($1 + 30)) Return \
        $(($1 + 50)) Up $(($1 + 55)) Up $(($1 + 60)) Return
}

fly_at_default() {  # script lines: the active-duty mission on the MISSIONS page's row ROW_Y, at the
    # level the game-state block has (the demo's default), flown; the flight starts about 550
    # ticks after the last click (1354). Rows: Homeguard 368, Hammer 380, Weasel 396, Tide 410,
    # Nightfall 424.
    click 600 50 452  # MISSIONS
    click 650 135 400 # active duty
    click 700 160 "$1"
    click 800 586 439
    click 1350 586 439 # FLY
}
