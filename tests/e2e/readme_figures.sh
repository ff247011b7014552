#!/usr/bin/env bash
# The figures MANUAL.md gives for the take-off (step 3) and the way
# down (step 4), flown headless at the default level on fresh copies of the
# demo data with each key at its cue as the game shows it, and read from saves
# a second or three apart. The flights are open-loop in virtual time and repeat
# to the byte: the keys' ticks below are where the cues fell when the manual's
# figures were measured, so a change to the flight model fails here until the
# manual (and these ticks) are measured again.
#  - Take-off (Homeguard): the engine (9) and full afterburner (\ three times);
#    at 160 knots on the HUD keypad 2 five times; as the wheels leave the
#    ground keypad 5 and g; at 1,000 ft the afterburner out and a. The HUD
#    reads 160 some 18 s after the afterburner, 2,000 ft down the runway; the
#    jet leaves the runway some 4 s after the pull at about 205 knots, the nose
#    rising 4 to 5 degrees a second; the GEAR lamp goes out within 2 s of g;
#    300 knots some 8 s and 1,000 ft some 10 s after the lift-off; the
#    autopilot levels off near 1,200 ft. The HUD's scale shows the true
#    airspeed in NAV (near the KTS dial's on the runway, above it higher up)
#    and the dial's once a weapon is selected (3).
#  - The Sweep (step 3): some 3 s after r the MiG-29 shows in the radar's box
#    some 24 nm off; locked (2 twice) and fired at (Enter) at once, the first
#    AIM-120 flies some 70 s, the second, ten seconds after it, some 60, and
#    the MiG-29 falls.
#  - The way down (Homeguard, its bombers left at home, from 10 nm south of
#    runway 36 at 2,400 ft and 250 knots): the gear down, the field and its
#    ILS and the autopilot (g y l a). At idle the autopilot holds the height
#    some 12 s, then the jet sinks at some 85 ft/s (under the 100 a landing
#    allows), the STL lamp lit; with five steps of throttle at some 50 ft/s,
#    touching down at about 130 knots, and the wheel brakes (with the throttle
#    back to idle) stop it within 15 s.
set -uo pipefail
game=$1 data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin readme_figures

# The saves' pauses hold the flight: a key meant for mission time CS (in
# hundredths) comes that much later in the script, by 50 ticks for each save
# before it. $saves lists the saves' mission times, $start the script tick of
# mission time 0.
tick() {
    local s n=0
    for s in $saves; do [ "$s" -lt "$1" ] && n=$((n + 1)); done
    echo $((start + $1 + 50 * n))
}
saves_at() { # a pause-menu save at each mission time of $saves
    local s n=0
    for s in $saves; do save_and_continue $((start + s + 50 * n)); n=$((n + 1)); done
}
fresh() { # fresh NAME: $root, a fresh copy of the demo data
    root="$work/$1"
    cp -r "$data" "$root"
}

# ---- The Sweep: the MiG-29 in the box, locked and fired at as it shows.
fresh sweep
start=1180 # FLY on the main page: the flight starts here
saves="150 200 250 300 345 400 9000"
{
    click 650 586 439
    keys "$(tick 90)" 10 r 3 3
    keys "$(tick 360)" 20 2 2        # the box
    keys "$(tick 420)" 10 Return     # the lock
    keys "$(tick 1420)" 10 Return    # ten seconds later
    saves_at
    echo "$(($(tick 9000) + 200)) quit"
} | sort -s -n -k1,1 >"$work/sweep.script"
e2e_fly "$root" sweep $(($(tick 9000) + 300))
python3 - "$root" <<'PY' || fail "the Sweep does not fly as MANUAL.md's step 3 says"
import sys
from e2e_files import (SaveView, mission_saves, miles_from, saved, Problems, NM_FT, SCORE_BLOCK)
views = [SaveView(d) for d in mission_saves(sys.argv[1])]
s = [v.names() for v in views]
problems = Problems()
mig = lambda x: [e for sym, y, e in x["tracks"] if sym in (2, 3) and x["table"].entity_model[e] == 103]  # boxed or locked
box = next((x for x in s[:-1] if mig(x)), None)
far = box and miles_from((box["pos"].north, box["pos"].east), box["table"].entity_position[mig(box)[0]])
problems.need(box and 2 <= box["time"] - 0.9 <= 4 and 22.5 <= far <= 25,
              "the MiG-29 does not show in the box some 3 s after r, some 24 nm off")
score = saved(views[-1].data, b"SCOREKEEPER_SAVE", SCORE_BLOCK, "readme_figures", "score")
shots = [score.events[k] for k in range(min(score.event_count, 100)) if score.events[k].shooter_slot == 0]
problems.need(len(shots) == 2, "%d launches, not 2" % len(shots))
if len(shots) == 2:
    first, second = shots
    problems.need(23 <= first.range / NM_FT <= 25 and 65 <= first.time_of_flight <= 78,
                  "the first AIM-120, from %.1f nm, flew %.0f s, not some 70 from 24" % (
                      first.range / NM_FT, first.time_of_flight))
    problems.need(55 <= second.time_of_flight <= 68, "the second flew %.0f s, not some 60" % second.time_of_flight)
    problems.need(any(e.result_code == 16 for e in shots), "the MiG-29 did not fall")
if problems:
    sys.exit("readme_figures: " + "; ".join(problems))
print("readme_figures: the MiG-29 boxed %.1f s after r, %.1f nm off; AIM-120s from %.1f and %.1f nm flew %.0f and %.0f s" % (
    box["time"] - 0.9, far, first.range / NM_FT, second.range / NM_FT, first.time_of_flight, second.time_of_flight))
PY

# ---- The take-off, every key at its cue (the cues as the saves find them).
fresh takeoff
start=1884 # fly_at_default's flight starts here
saves="$(seq -s ' ' 1700 100 4400) 6000"
{
    fly_at_default 368 # Homeguard
    keys 2000 10 9
    keys 2100 17 '\' '\' '\'                                                 # mission time 2.16 s
    keys "$(tick 2030)" 10 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" # the HUD's 160
    keys "$(tick 2470)" 10 "Keypad 5" g                                      # the height leaves 405
    keys "$(tick 3450)" 10 - - - a                                           # the HUD's 1,000 ft
    keys "$(tick 5500)" 10 3                                                 # a weapon: the AIM-9
    saves_at
    echo "$(($(tick 6000) + 200)) quit"
} | sort -s -n -k1,1 >"$work/takeoff.script"
e2e_fly "$root" takeoff $(($(tick 6000) + 300))
python3 - "$root" <<'PY' || fail "the take-off does not fly as MANUAL.md's step 3 says"
import sys
from e2e_files import SaveView, mission_saves, Problems, QOR_THRESHOLD_36
views = [SaveView(d) for d in mission_saves(sys.argv[1])]
assert len(views) == 29, "%d saves" % len(views)
s = [v.names() for v in views]
problems = Problems()
first = lambda cue: next((x for x in s if cue(x)), None)
fired, pull, gear_key = 2.16, 20.3, 24.8
rotate = first(lambda x: x["speed"] >= 160)
problems.need(rotate and 16 <= rotate["time"] - fired <= 19.5 and
              1700 <= rotate["pos"].north - QOR_THRESHOLD_36[0] <= 2500,
              "160 knots not some 18 s after the afterburner, 2,000 ft down the runway")
on_runway = [x for x in s if x["height"] < 410 and pull + 0.5 < x["time"]]
problems.need(len(on_runway) >= 2 and 3.5 <= (on_runway[-1]["pitch"] - on_runway[0]["pitch"]) /
              (on_runway[-1]["time"] - on_runway[0]["time"]) <= 5.5, "the nose does not rise 4 to 5 degrees a second")
lift = first(lambda x: x["height"] > 410)
problems.need(lift and 3 <= lift["time"] - pull <= 5.5 and 195 <= lift["speed"] <= 220,
              "the lift-off not some 4 s after the pull at about 205 knots")
problems.need(all(x["panel"].gear_down == 1 for x in s if x["time"] < gear_key) and
              all(x["panel"].gear_down == 0 for x in s if x["time"] > gear_key + 2),
              "the GEAR lamp does not go out within 2 s of g")
fast = first(lambda x: x["speed"] >= 300)
problems.need(lift and fast and 6 <= fast["time"] - lift["time"] <= 11, "300 knots not some 8 s after the lift-off")
high = first(lambda x: x["height"] >= 1000)
problems.need(lift and high and 8 <= high["time"] - lift["time"] <= 12, "1,000 ft not some 10 s after the lift-off")
level = s[-2]
problems.need(1100 <= level["height"] <= 1350 and abs(level["table"].entity_velocity[0][2]) < 3,
              "the autopilot does not hold near 1,200 ft: %d" % level["height"])
# The HUD's scale: the true airspeed in NAV, the KTS dial's indicated once a weapon is selected.
problems.need(rotate and rotate["hud"].speed_calibrated == 0 and
              abs(rotate["speed"] - rotate["panel"].panel_ias) <= 5, "on the runway the HUD's speed is not the true one")
problems.need(level["hud"].speed_calibrated == 0 and level["speed"] > level["panel"].panel_ias + 5,
              "at 1,200 ft the HUD's true airspeed does not read above the KTS dial")
armed = s[-1]
problems.need(armed["hud"].speed_calibrated == 1 and abs(armed["speed"] - armed["panel"].panel_ias) <= 1,
              "with a weapon selected the HUD's speed is not the KTS dial's")
if problems:
    sys.exit("readme_figures: " + "; ".join(problems))
print("readme_figures: 160 knots %.1f s after the afterburner; off the runway %.1f s after the pull at %d knots; "
      "300 knots %.1f s and 1,000 ft %.1f s later; level at %d ft" % (
          rotate["time"] - fired, lift["time"] - pull, lift["speed"], fast["time"] - lift["time"],
          high["time"] - lift["time"], level["height"]))
PY

# ---- The way down: at idle, and with five steps of throttle and the wheel
# brakes once down.
start=1180 # FLY on the main page: the flight starts here
down() { # down NAME STEPS: the flight's script
    fresh "$1"
    python3 - "$root" <<'PY'
import sys
from e2e_files import GAME_STATE, NM_FT, QOR_THRESHOLD_36, file_set, own_file_set
root = sys.argv[1]
file_set(root + "/qd_exp.dat", GAME_STATE, mission_file=b"hd:theater\\qor\\guard.msn", mission_kind=1)
own_file_set(root + "/theater/qor/guard.own", airborne=1, speed=420.0, height=2400.0,
             north=QOR_THRESHOLD_36[0] - 10 * NM_FT, east=QOR_THRESHOLD_36[1], angles=(0.0, 0.0, 0.0),
             stations=[(1, 1), (2, 1), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (2, 1), (1, 1)])
open(root + "/theater/qor/guard.air", "wb").write(b"\0\0\0\0")  # no bombers today
PY
    {
        click 650 586 439
        keys "$(tick 100)" 10 g y l a                               # the gear, the field, its ILS, the autopilot
        keys "$(tick 150)" 3 $(printf -- '- %.0s' $(seq 25))        # idle
        [ "$2" = 0 ] || keys "$(tick 300)" 10 $(printf -- '= %.0s' $(seq "$2"))
        [ "$2" = 0 ] || keys "$(tick 8570)" 5 - - - - - b           # down: idle, the wheel brakes
        saves_at
        echo "$(($(tick 11000) + 200)) quit"
    } | sort -s -n -k1,1 >"$work/$1.script"
    e2e_fly "$root" "$1" $(($(tick 11000) + 300))
}
saves=$(seq -s ' ' 50 300 8150)
down idle 0
python3 - "$root" <<'PY' || fail "the way down at idle does not fly as MANUAL.md's step 4 says"
import sys
from e2e_files import SaveView, mission_saves, Problems
s = [SaveView(d).names() for d in mission_saves(sys.argv[1])]
problems = Problems()
air = [x for x in s if not x["on_ground"]]
sink = lambda x: x["table"].entity_velocity[0][2]  # down, ft/s
problems.need(all(abs(x["height"] - 2400) < 30 for x in air if x["time"] < 12), "the autopilot does not hold the height")
problems.need(80 <= max(sink(x) for x in air) <= 95, "the sink at idle is not some 85 ft/s: %.0f" % max(sink(x) for x in air))
problems.need(any(x["head"].stall_warning for x in air), "the STL lamp never lights")
problems.need(s[-1]["on_ground"] and s[-1]["table"].entity_state[0] == 1, "not down on the wheels, whole")
if problems:
    sys.exit("readme_figures: " + "; ".join(problems))
PY
saves=$(seq -s ' ' 8000 100 10700)
down throttle 5
python3 - "$root" <<'PY' || fail "the way down with five steps of throttle does not fly as MANUAL.md's step 4 says"
import sys
from e2e_files import SaveView, mission_saves, Problems
s = [SaveView(d).names() for d in mission_saves(sys.argv[1])]
problems = Problems()
brakes = 85.7
air = [x for x in s if not x["on_ground"]]
touch = next((x for x in s if x["on_ground"]), None)
sink = lambda x: x["table"].entity_velocity[0][2]  # down, ft/s
problems.need(air and 45 <= sink(air[-1]) <= 55, "the sink with five steps is not some 50 ft/s")
# The last save in the air, at its sink, reaches the runway (the HUD's 405) before the brakes.
problems.need(touch and air[-1]["height"] - 405 < sink(air[-1]) * (brakes - air[-1]["time"]) and
              120 <= air[-1]["speed"] <= 140, "not down at about 130 knots before the brakes")
after = [x for x in s if x["time"] > brakes]
problems.need(after and after[0]["panel"].brake_lamp == 1 and after[0]["head"].speed_brake_out == 0,
              "the wheel brakes are not on")
stop = next((x for x in after if x["speed"] == 0), None)
problems.need(stop and stop["time"] - brakes <= 15, "the jet does not stop within 15 s of the brakes")
if problems:
    sys.exit("readme_figures: " + "; ".join(problems))
PY
echo "readme_figures: the Sweep, the take-off and the way down fly as MANUAL.md's steps 3 and 4 say"
