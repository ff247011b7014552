#!/usr/bin/env bash
# Homeguard flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: the roster's first pilot picks Homeguard from the
# MISSIONS page's active-duty list and flies it at the level a new pilot has
# (the demo's default, "Intermediate": he can be hit, damaged and shot down).
#  - The scramble from runway 36: the engine (9), full afterburner (\ three
#    times), the stick back at about 160 knots (keypad 2 five times), centred
#    once the nose is up (keypad 5), the gear up (g); the radar on (r) and the
#    AIM-120 (3 twice); the afterburner out (- three times) and the autopilot
#    (a) holds the height, heading north down the runway's line.
#  - The two MiG-21s come south down the valley at the field, one some eight
#    miles behind the other, and show in the radar's box straight ahead: 2
#    twice locks the nearer (SAM, then STT), i asks it who it is ("NO RESP":
#    an enemy), and at 15 nm Enter fires an AIM-120, Enter again a few seconds
#    later a second. Once the first bomber is down, @ twice puts the radar back
#    in RWS, the second shows in the box, and the same again: 2 twice, i,
#    Enter, Enter.
#  - Home: y, l and a turn the autopilot for Qor; some 10 nm out the throttle
#    to idle (- 25 times) and the speed brake out (b); below 300 knots the gear
#    down (g), the speed brake in (b) and five steps of throttle (= five
#    times): the autopilot holds the height while the aircraft slows, then lets
#    it settle gently onto the level ground by the field. On the ground the
#    wheel brakes (b); Esc and END MISSION.
# A person is slower than a script: LATE (the fourth argument, in seconds) puts
# every key after the flight starts that much later. The pilot's career file
# must hold the debriefing's success, the pilot alive with his aircraft, the
# landing made, both bombers downed by his own AIM-120s, both shelters standing
# and no friendly hit; the saves on the way hold the radar's lock on each
# bomber and the answer to the IFF question.
# HOMEGUARD_SHOTS=<folder> keeps the frames as PNG. The flight is open-loop in
# virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HOMEGUARD_SHOTS:-}" ] || HOMEGUARD_SHOTS="$HOMEGUARD_SHOTS/late$late"
e2e_fresh "homeguard (${late} s late)" HOMEGUARD_SHOTS
pilot="$c/pilots/qorp0001.plt"
d=$((late * 100))

fly_at_default() { # script lines: the active-duty mission on the MISSIONS page's row ROW_Y, at the
    # default level, flown; the flight starts about 550 ticks after the last click (1354)
    click 600 50 452  # MISSIONS
    click 650 135 400 # active duty
    click 700 160 "$1"
    click 800 586 439
    click 1350 586 439 # FLY
}
at() { keys "$(($1 + d))" "${@:2}"; } # at TICK STEP KEY...: keys LATE later
shifted_2() { # @: Shift+2, LATE later
    local t=$(($1 + d))
    echo "$t key Left Shift down"
    echo "$((t + 2)) key 2 press"
    echo "$((t + 6)) key Left Shift up"
}
throttle_idle=$(printf -- '- %.0s' $(seq 25))

{
    fly_at_default 368 # Homeguard, the first active-duty mission
    at 2000 10 9                      # engine start
    at 2100 17 '\' '\' '\'            # full afterburner: rolling
    at 3950 10 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" # about 160 knots: the stick back
    at 4400 10 "Keypad 5"             # off the ground, the nose at 10 degrees: the stick centred
    at 4550 10 g                      # gear up
    at 4700 10 r 3                    # radar on; the AIM-120
    at 5300 10 - - - a                # afterburner out; the autopilot holds the height
    echo "$((5450 + d)) shot boxed.bmp" # the bombers in the radar's box, straight ahead
    at 5500 20 2 2                    # SAM, then STT: the nearer bomber locked
    at 5600 10 i                      # who is it? "NO RESP": an enemy
    save_and_continue $((5650 + d))
    echo "$((5720 + d)) shot locked.bmp"
    at 10562 500 Return Return        # 15 nm: an AIM-120, and a second after it
    echo "$((10600 + d)) shot fired.bmp"
    save_and_continue $((15300 + d))  # the first bomber down
    shifted_2 15824; shifted_2 15844  # back to RWS: the second bomber in the box
    at 16324 20 2 2 i                 # locked; "NO RESP"
    save_and_continue $((16400 + d))
    at 16486 500 Return Return        # two more AIM-120s
    save_and_continue $((20000 + d))  # the second bomber down
    at 20100 10 y l                   # home: the field and its ILS; the autopilot turns for it
    save_and_continue $((26000 + d))  # on the way home
    echo "$((26100 + d)) shot home.bmp"
    at 32290 3 $throttle_idle b       # 10 nm out: the throttle to idle, the speed brake out
    at 33500 10 g b                   # below 300 knots: the gear down, the speed brake in
    at 33600 10 = = = = =             # five steps of throttle
    for t in $(seq 34000 600 44000); do save_and_continue $((t + d)); done
    echo "$((44100 + d)) shot landed.bmp"
    at 44200 10 Escape                # the pause menu: END MISSION
    at 44300 10 Down Return
    at 44700 10 Return
} >"$work/fly.script"
code=$(e2e_run "$c" fly 46000)
e2e_sane fly
python3 /tmp/homeguard/tools/dump.py "$c"/theater/qor/saved/*.sav | cut -c1-260
python3 /tmp/homeguard/tools/events.py $(ls "$c"/theater/qor/saved/*.sav | tail -1)
keep_shots
