#!/usr/bin/env bash
# Resuming a saved mission, headless on a copy of the demo data: the demo
# pilot saves his flight from the pause menu and ends it; then
#  - the save with eight bytes taken out of the middle of the ownship's block
#    (as a build with a smaller record would write it) is chosen on the saved
#    list and FLY pressed: the choice is refused in the error box as a save of
#    another version, the game goes on, the file is kept;
#  - the whole save is chosen and FLY pressed, and the file is removed, or cut
#    to half, at the picture shown after FLY, before the restore: the flight
#    restores what the check read and flies, to the debriefing;
#  - the whole save is chosen and FLY pressed on a read-only and on a full
#    folder (write_fault.c breaks it): the save's career cannot be put in
#    place, the box says so and why, the game stays in the Control Center,
#    no file changes and no temporary file is left.
set -uo pipefail
game=$1
data=$2
bmp2png=${3:-}
. "$(dirname "$0")/lib.sh"
e2e_fresh resume RESUME_SHOTS
cc -shared -fPIC -O1 -o "$work/fault.so" "$(dirname "$0")/write_fault.c" -ldl || fail "cannot build write_fault.so"
cc -shared -fPIC -O1 -o "$work/change.so" "$(dirname "$0")/file_change.c" -ldl || fail "cannot build file_change.so"

run_with() {  # run_with NAME TICKS PRELOAD VAR=VALUE...: the game headless on $c; prints its exit status
    local name=$1 ticks=$2 preload=$3
    shift 3
    e2e_script_sound "$work/$name.script"
    e2e_game "$c" "$name" "$ticks" LD_PRELOAD="$preload" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
}
snapshot() { (cd "$c" && find . -type f ! -name '*.bmp' | sort | xargs md5sum); }
no_fatal() {  # no_fatal NAME
    ! grep -q "Abnormal exit\|fatal error\|restore file" "$work/$1.out" "$work/$1.err" ||
        { cat "$work/$1.err"; fail "$1: the program ended in a fatal error"; }
}

# ---- The flight, saved and ended.
e2e_saved_flight

choose() {  # script lines: the first saved mission chosen (a frame at 780), done, FLY (a frame at 1030)
    click 600 50 452          # MISSIONS
    click 650 135 440         # saved
    click 700 160 368         # the first saved mission
    echo "780 shot $1-chosen.bmp"
    click 800 586 439         # done
    click 950 586 439         # FLY
    echo "1030 shot $1-fly.bmp"
}

# ---- The ownship's block eight bytes short: refused at the choice, as another version's.
python3 - "$whole" "$save" <<'PY'
import sys
b = open(sys.argv[1], 'rb').read()
at = b.index(b'\nOWNSHIP_SAVE\n') + 14
end = b.index(b'\nVARLO_AIRCRAFT_SAVE\n')
middle = (at + end) // 2
open(sys.argv[2], 'wb').write(b[:middle] + b[middle + 8:])
PY
kept=$(md5sum <"$save")
{
    choose shorter
    click 1100 320 410        # OK
    echo "1200 quit"
} >"$work/shorter.script"
code=$(e2e_run "$c" shorter 3000)
e2e_sane shorter
no_fatal shorter
[ "$code" = 0 ] || { tail -5 "$work/shorter.err"; fail "shorter: the run ended with $code, not 0 (closed)"; }
grep -q "Saved by another version: c:theater\\\\qor\\\\saved\\\\00010001.sav, kept as it is" "$work/shorter.err" ||
    { cat "$work/shorter.err"; fail "shorter: the save was not refused with its cause"; }
box_says "$c/shorter-chosen.bmp" "SAVED BY ANOTHER VERSION:" 'C:THEATER\QOR\SAVED\00010001.SAV' "KEPT AS IT IS" ||
    fail "shorter: the error box does not say why the save was refused"
[ "$(md5sum <"$save")" = "$kept" ] || fail "shorter: the save was changed"

# ---- The whole save, removed or cut after FLY: the flight restores what was checked.
for change in remove half; do
    cp "$whole" "$save"
    {
        choose "after-$change"
        echo "1700 key Escape press"
        echo "1800 key Down press"
        echo "1810 key Return press"   # END MISSION
        echo "2100 key Return press"
    } >"$work/after-$change.script"
    code=$(run_with "after-$change" 4000 "$work/change.so" FILE_CHANGE_WHEN=fmv/intro.bmp FILE_CHANGE_PATH="$save" \
        FILE_CHANGE="$change")
    e2e_sane "after-$change"
    no_fatal "after-$change"
    [ "$code" = 3 ] ||
        { tail -5 "$work/after-$change.err"; fail "after-$change: the flight ended with $code, not 3 (debriefing)"; }
    if [ "$change" = remove ]; then
        [ ! -e "$save" ] || fail "after-$change: the save was not removed behind the game's back"
    else
        [ "$(stat -c %s "$save")" -lt "$(stat -c %s "$whole")" ] || fail "after-$change: the save was not cut"
    fi
done

# ---- The whole save resumed on a folder where the career cannot be written.
cp "$whole" "$save"
for mode in readonly full; do
    case $mode in
        readonly) cause="THE FOLDER IS READ-ONLY" ;;
        full) cause="THE DISK IS FULL" ;;
    esac
    before=$(snapshot)
    {
        choose "$work/$mode"      # the frames outside the broken folder
        click 1100 320 410    # OK
    } >"$work/$mode.script"
    code=$(run_with "$mode" 1400 "$work/fault.so" WRITE_FAULT="$mode" WRITE_FAULT_DIR="$c")
    e2e_sane "$mode"
    no_fatal "$mode"
    # Still in the Control Center when the tick limit ends the run.
    [ "$code" = 124 ] || { tail -5 "$work/$mode.err"; fail "$mode: the run ended with $code, not at the tick limit"; }
    grep -q "Career not written: .*mission not resumed" "$work/$mode.err" ||
        { cat "$work/$mode.err"; fail "$mode: the resume refused was not told"; }
    box_says "$work/$mode-fly.bmp" "CAREER NOT WRITTEN:" "$cause" "MISSION NOT RESUMED" ||
        fail "$mode: the error box at FLY does not say why"
    [ "$(snapshot)" = "$before" ] || fail "$mode: files changed"
    left=$(find "$c" \( -name '*~' -o -iname '*.tmp' \) | head -3)
    [ -z "$left" ] || fail "$mode: temporary files left: $left"
done
keep_shots
echo "resume: a save of another length is refused at the choice with its cause; a save changed after FLY flies as checked; a career that cannot be written refuses the resume, told"
