#!/usr/bin/env bash
# A scramble as a pilot flies it, headless on a fresh copy of the demo data:
# the roster's first pilot, made a captain, picks Homeguard (active duty) in
# the Control Center and the joystick, and the flight starts on runway 36 of
# Qor air base with the engine shut down and the gear down. The pilot starts
# the engine (9), lights the afterburner (\ three times), rolls with the
# brakes off, pulls the stick back at about 165 knots, raises the gear (g) once
# off the ground, climbs, throttles back, and leaves the height to the
# autopilot (a); then ejects and ends the flight.
# The state is saved from the pause menu on the runway and again in the climb;
# both saves are read against the entity table's layout (the ownship's
# position, height and speed), and the pilot's career file for the debriefing.
# The flight is open-loop in virtual time and repeats to the byte; after a
# change to the flight model the ticks below may need trimming.
# TAKEOFF_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1
data=$2
bmp2png=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c="$work/c"
keep_shots() {
    [ -n "${TAKEOFF_SHOTS:-}" ] || return 0
    mkdir -p "$TAKEOFF_SHOTS"
    for f in "$c"/*.bmp; do [ -f "$f" ] && python3 "$bmp2png" "$f" "$TAKEOFF_SHOTS/$(basename "${f%.bmp}").png"; done
}
fail() { echo "takeoff: $*" >&2; keep_shots; exit 1; }
cp -r "$data" "$c"
pilot="$c/pilots/qorp0001.plt"
# The roster's first pilot, a lieutenant with no missions, made a captain.
python3 - "$pilot" <<'PY' || fail "the roster's first pilot is not a fresh lieutenant"
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
assert b[40] == 0 and len(b) == 136, (b[40], len(b))
b[40] = 1
open(sys.argv[1], 'wb').write(b)
PY

click() { printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"; }
keys() {  # keys TICK STEP KEY...
    local t=$1 step=$2
    shift 2
    for k in "$@"; do echo "$t key $k press"; t=$((t + step)); done
}
save_and_continue() {  # 62 ticks: the pause menu's save, then continue
    echo "$1 key Escape press"
    echo "$(($1 + 20)) key Down press"
    echo "$(($1 + 25)) key Down press"
    echo "$(($1 + 30)) key Return press"
    echo "$(($1 + 50)) key Up press"
    echo "$(($1 + 55)) key Up press"
    echo "$(($1 + 60)) key Return press"
}
{
    click 1350 50 452         # MISSIONS
    click 1480 135 400        # active duty
    click 1530 160 368        # its first mission: Homeguard
    echo "1580 shot missions.bmp"
    click 1600 586 439
    click 1700 305 452        # OPTIONS
    click 1750 95 421         # the joystick
    click 1800 586 439
    echo "1900 shot main.bmp"
    click 1950 586 439        # FLY: the flight starts about 550 ticks later
    echo "2500 joy x 0"
    echo "2500 joy y 0"
    save_and_continue 2510    # on the runway, engine off
    keys 2582 10 9            # engine start
    echo "2600 shot ground.bmp"
    keys 2662 10 '\' '\' '\'  # full afterburner; the brakes are off
    echo "3400 shot roll.bmp"     # rolling down runway 36
    echo "3722 joy y 0.5"         # rotate, at about 165 knots
    echo "3760 shot rotate.bmp"
    echo "3842 joy y 0.35"
    echo "3900 shot liftoff.bmp"
    keys 4012 10 g            # gear up
    echo "4100 shot gearup.bmp"
    echo "4162 joy y 0.15"
    echo "4400 joy y 0"
    keys 4410 10 a - - -      # the autopilot holds the height; afterburner out
    echo "4500 shot climb.bmp"
    save_and_continue 4600    # in the climb
    echo "4700 key Left Alt down"
    echo "4701 key E press"   # eject
    echo "4705 key Left Alt up"
    echo "4800 shot ejected.bmp"
    keys 5300 10 Return       # the menu after the ejection: end the flight
} >"$work/fly.script"
code=$(cd "$c" && GAME_BACKEND=headless GAME_DATA_ROOT="$c" GAME_MAX_TICKS=6000 \
    GAME_INPUT_SCRIPT="$work/fly.script" "$game" skip_intro >"$work/fly.out" 2>"$work/fly.err"; echo $?)
! grep -q "runtime error\|AddressSanitizer" "$work/fly.err" || { cat "$work/fly.err"; fail "the sanitizers complained"; }
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$c/qd_exp.dat" <<'PY' || fail "the game-state block does not hold Homeguard"
import sys
b = open(sys.argv[1], 'rb').read()
assert b[84:164].split(b'\0')[0] == b'hd:theater\\qor\\guard.msn', b[84:164]
assert b[244] == 1, "mission kind %d, not active duty" % b[244]
PY

# The two saves: the ownship (entity slot 0) in the bookkeeper's entity table.
saves=$(ls "$c/theater/qor/saved/"*.sav 2>/dev/null | sort)
[ "$(echo "$saves" | wc -l)" = 2 ] || fail "not two saves: $saves"
python3 - $saves <<'PY' || fail "the saves do not show a take-off"
import math, struct, sys
def ownship(path):
    data = open(path, 'rb').read()
    at = data.find(b"\nBOOKKEEPER_SAVE\n")
    assert at >= 0, "%s: no BOOKKEEPER_SAVE section" % path
    t = data[at + len(b"\nBOOKKEEPER_SAVE\n"):]
    slots = 171
    state = t[4 * slots + 2 * slots]
    north, east, down = struct.unpack_from('<ddf', t, 1200)
    v = struct.unpack_from('<3f', t, 1200 + 20 * slots)
    time = struct.unpack_from('<f', t, 8724)[0]
    return state, north, east, -down, math.sqrt(sum(x * x for x in v)), time
problems = []
state, n, e, alt, speed, time = ownship(sys.argv[1])
# On runway 36 of Qor air base (threshold 526658.75 north, 531658.75 east, the
# field at 400 ft), standing.
if not (state == 1 and abs(n - 526958.75) < 1 and abs(e - 531658.75) < 1 and 400 < alt < 420 and speed < 1):
    problems.append("on the runway: state %d at %.0f %.0f, %.0f ft, %.1f ft/s" % (state, n, e, alt, speed))
state2, n2, e2, alt2, speed2, time2 = ownship(sys.argv[2])
# Off the ground, climbing away from the runway, in flight.
if not (state2 == 1 and alt2 > 1500 and n2 > n + 4000 and speed2 > 300 and time2 > time + 30):
    problems.append("in the climb: state %d at %.0f %.0f, %.0f ft, %.1f ft/s, %.1f s" % (state2, n2, e2, alt2, speed2, time2))
if problems:
    sys.exit("takeoff: " + "; ".join(problems))
print("takeoff: from %.0f ft standing to %.0f ft at %.0f kt, %.0f ft north, in %.0f s" %
      (alt, alt2, speed2 * 0.5925, n2 - n, time2 - time))
PY

# The career: one active-duty mission, Homeguard, ended by the ejection.
python3 - "$pilot" <<'PY' || fail "the career file does not hold the flight"
import struct, sys
b = open(sys.argv[1], 'rb').read()
rank, lost = b[40], struct.unpack_from('<i', b, 76)[0]
count = struct.unpack_from('<i', b, 132)[0]
assert count == 1, "%d missions" % count
o = 136
mission = b[o + 80:o + 160].strip()
rec = b[o + 160:o + 848]
kind, time = struct.unpack_from('<i', rec, 0)[0], struct.unpack_from('<f', rec, 16)[0]
text = rec[86:688].split(b'\0')[0].decode('ascii')
assert mission == b'hd:theater\\qor\\guard.msn', mission
assert kind == 1, "kind %d" % kind
assert time > 40, "flown %.1f s" % time
assert lost == 1 and "YOU MANAGED TO EJECT SAFELY" in text, "lost %d, text %r" % (lost, text)
assert rank == 1, "rank %d" % rank
PY
for shot in missions main ground roll rotate liftoff gearup climb ejected; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
exit 0
