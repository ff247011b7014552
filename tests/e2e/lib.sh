# The steps the headless end-to-end scripts share. A script sources it first:
#   . "$(dirname "$0")/lib.sh"
#   e2e_begin NAME
# and then has $work (a scratch folder, removed on exit) and fail MESSAGE
# (prints "NAME: MESSAGE", runs $e2e_on_fail if the script set it, exits 1).
# Game runs take $game; a run called NAME plays $work/NAME.script and leaves
# $work/NAME.out and $work/NAME.err.

# The Python checks import the readers of e2e_files.py from this folder, and
# leave no compiled copies of them in the source tree.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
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
# name the scratch folder), in DIR/NAME.sha256, so that two
# builds' runs can be compared file by file.
e2e_capture() {
    [ -n "${E2E_CAPTURE:-}" ] || return 0
    mkdir -p "$E2E_CAPTURE"
    (cd "$work" && find . -type f ! -name "*.script" -print0 | sort -z | xargs -0 -r sha256sum) > "$E2E_CAPTURE/$e2e_name.sha256"
}

fail() {
    echo "$e2e_name: $*" >&2
    [ -z "$e2e_on_fail" ] || "$e2e_on_fail"
    exit 1
}

# The runs raster the 3D views only for the frames their shot lines take
# (GAME_HEADLESS_DRAW=shots): the same flight, the same saves and the same
# shots, in a quarter of the time. E2E_DRAW=all rasters every frame.
e2e_run() {  # e2e_run ROOT NAME TICKS: the game headless on the data root ROOT; prints its exit status
    e2e_script_sound "$work/$2.script"
    (cd "$1" && GAME_BACKEND=headless GAME_HEADLESS_DRAW=${E2E_DRAW:-shots} GAME_DATA_ROOT="$1" GAME_MAX_TICKS=$3 \
        GAME_INPUT_SCRIPT="$work/$2.script" "$game" skip_intro >"$work/$2.out" 2>"$work/$2.err")
    echo $?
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

# Input script lines.
# Each records its last tick in $pace_last, so that the next action follows it.
click() {
    printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"
    pace_last=$(($1 + 4))
}
keys() {  # keys TICK STEP KEY...: each key pressed STEP ticks after the one before
    local t=$1 step=$2
    shift 2
    for k in "$@"; do echo "$t key $k press"; pace_last=$t; t=$((t + step)); done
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
    pace_last=$(($1 + 62))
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

# A person's pace. The mission scripts plan each of the pilot's actions at a
# tick and take a PACE argument: a number of seconds is a person late by that
# much at every action; seedN is a person late by his own 0 to 3 s at each
# action, drawn from N, and wideN by his own 0 to 6 s (the same draws in every
# flight a script makes, so a look-flight sees what the flight will do). An
# action never comes before the last line of the one before it (a key, a click
# or a pause-menu save), and its own keys keep their gaps.
#   pace_begin PACE   at the start of each flight's script (the draws restart)
#   act TICK          sets $T, the tick at which the action planned at TICK
#                     happens, and $d, its delay in ticks; then
#                     keys "$T" STEP KEY... (or "$(at TICK)" for a line that
#                     goes with that action: a shot, a text)
pace_begin() {
    pace=$1
    pace_count=0
    pace_last=0
    d=0
    case "$pace" in
        seed[0-9]* | wide[0-9]*) ;;
        *[!0-9]* | '') echo "pace: '$pace' is neither seconds, seedN nor wideN" >&2; exit 2 ;;
    esac
}

pace_draw() {  # pace_draw N SEED MOST: the delay, in ticks (0 to MOST), of the action numbered N at SEED
    local x=$(( ($2 * 1000003 + $1 * 7919 + 12345) & 0x7fffffff ))
    local i
    for i in 1 2 3; do x=$(( (x * 1103515245 + 12345) & 0x7fffffff )); x=$(( x ^ (x >> 13) )); done
    echo $(( x % ($3 + 1) ))
}

act() {  # act TICK: $T and $d for the next action planned at TICK
    pace_count=$((pace_count + 1))
    case "$pace" in
        seed*) d=$(pace_draw "$pace_count" "${pace#seed}" 300) ;;
        wide*) d=$(pace_draw "$pace_count" "${pace#wide}" 600) ;;
        *) d=$((pace * 100)) ;;
    esac
    T=$(($1 + d))
    [ "$T" -gt "$pace_last" ] || T=$((pace_last + 10))
    d=$((T - $1))
}

at() { echo $(($1 + d)); }  # a tick planned with the current action, moved as it was

# Look-flights: how a script finds when the game shows a cue. A person watches
# the screen; the script flies the flight as planned so far, then saves it from
# the pause menu at intervals and reads the saves. The script names the
# function that prints its flight as far as it is planned in $look_plan (it
# must keep its variables, $pace_last among them, in this shell), and the data
# root the flights start from in $look_data.
#   find_cue VAR CUE AFTER STEP
# sets VAR to the tick at which the real flight first shows CUE, a Python
# expression over what a save shows (e2e_files.SaveView: speed, height, pitch,
# range_nm, base, steer, tracks, hud, panel, radar, video, head, pos, miles()
# ...). It looks from AFTER ticks after the plan's last line, with saves STEP
# ticks apart (each save's seven keys take 62 ticks, some 50 of them with the
# flight held in the menu), earlier when the first save shows
# the cue already, on when none does; then, where STEP is coarse, once more
# about the cue with saves a second of flight apart. So a cue is found
# at most a second after the game shows it. Each look-flight stops at the first
# save that shows its cue.
look_fine=150 # ticks between a fine look's saves: some 100 ticks of flight, a second, between them

look_flight() {  # look_flight NAME FROM STEP COUNT CUE: prints early, TICK BEFORE or "after TICK"
    local name=$1 from=$2 step=$3 count=$4 cue=$5 t skip
    "$look_plan" | grep -v "^[0-9]* shot " >"$work/$name.script" # no frames: the same flight, sooner
    skip=$(grep -c " key Escape press # save$" "$work/$name.script")
    [ "$count" -le $((30 - skip)) ] || count=$((30 - skip)) # the game keeps some 30 saves
    for ((t = from; t < from + step * count; t += step)); do save_and_continue "$t"; done >>"$work/$name.script"
    e2e_script_sound "$work/$name.script"
    rm -rf "${work:?}/$name" && cp -r "$look_data" "$work/$name"
    python3 -c 'import sys, e2e_files; e2e_files.look_main(sys.argv[1:])' "$work/$name" "$game" \
        "$work/$name.script" $((from + step * count + 100)) "$from" "$skip" "$5" ||
        fail "the look-flight $name could not be read"
}

find_cue() {  # find_cue VAR CUE AFTER STEP
    local var=$1 cue=$2 after=$3 step=$4 base r k tick=
    "$look_plan" >/dev/null
    base=$pace_last
    for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
        r=$(look_flight "look_$var" $((base + after)) "$step" 28 "$cue") || exit 1
        [ -z "${E2E_LOOK_DEBUG:-}" ] || echo "$e2e_name: $var ($cue) from $((base + after)), every $step: $r" >&2
        case "$r" in
            early) if [ "$after" -le 20 ]; then tick=$((base + after)); break; fi # shown already
                   after=$((after / 2)) ;;
            after*) after=$((${r#after } - base)) ;;
            *) tick=${r% *}
               if [ "$step" -gt "$look_fine" ]; then # once more, finely, from the save before
                   local before=${r#* }
                   r=$(look_flight "look_${var}_fine" "$before" "$look_fine" $(((step - 62) / 88 + 2)) "$cue") || exit 1
                   [ -z "${E2E_LOOK_DEBUG:-}" ] || echo "$e2e_name: $var finely: $r" >&2
                   if [ "$r" = early ]; then
                       # Each look-flight's saves shift the game's steps against the ticks a little, so
                       # a cue that came just after that save may show at it in another look-flight:
                       # from a step earlier.
                       before=$((before - look_fine)); [ "$before" -gt $((base + 20)) ] || before=$((base + 20))
                       r=$(look_flight "look_${var}_fine" "$before" "$look_fine" $(((step - 62) / 88 + 3)) "$cue") || exit 1
                       [ -z "${E2E_LOOK_DEBUG:-}" ] || echo "$e2e_name: $var finely, earlier: $r" >&2
                   fi
                   case "$r" in early | after*) fail "the fine look-flight for $var did not see its cue ($cue): $r" ;; esac
                   tick=${r% *}
               fi
               break ;;
        esac
    done
    [ -n "$tick" ] || fail "the look-flights for $var did not see its cue ($cue)"
    printf -v "$var" %s "$tick"
}
