#!/usr/bin/env bash
# The Nightfall flown headless as README's How to play tells a newcomer: picked
# from the MISSIONS page's active-duty list and flown at the level a new pilot
# has (the demo's default, "Intermediate": the aircraft can be hit, damaged and
# shot down), from the mission's own start on the valley road east of the
# column, heading west at it.
#  - 4 twice (the Mk 20, then the AGM-65), r, @ (GMTI), P twice (10 nm), 6
#    three times (the weapon video), t and a (the autopilot steers down the
#    road for waypoint 1 and holds the height), \ and - four times (three
#    steps under military power).
#  - Three passes at the column head-on, each with two Mavericks at one of its
#    trucks or tanks (the guns, the emitter symbol, the goals do not count):
#    each time the filled symbol (the target of interest) shows in GMTI with
#    the radar display's P (a priority target: a truck or a tank; a truck
#    cannot be told from a tank on the screen, nor are their symbols apart in
#    the blob the column makes), 2 locks it (GMTT). Where it shows with no P
#    (a gun: mostly on the third pass, the tanks stopped), from the HUD's range 4.6
#    nm on, 1 once a second until the P shows (a truck), and at once 2. At
#    IN RNG, Enter twice: both go while the vehicle is
#    well inside the Maverick's reach. Then at once y and l (the first time;
#    l alone after): the autopilot turns away for Qor, well outside the guns'
#    mile. At 10/QOR, l and @: the steering goes back to waypoint 1 and the
#    autopilot turns round for the next pass.
#  - Home after the third: l with the throttle fifteen steps further back
#    (-): the autopilot turns for Qor, wings level, while the jet slows and
#    sinks. At 8/QOR the gear (g): the jet settles into a steady descent
#    toward the runway and touches down on the level ground short of the
#    field; once down, idle (-) and the wheel brakes (b); Esc, END MISSION.
# PACE (the fourth argument) is a person's pace (lib.sh: seconds, seedN or
# wideN). Every key the README ties to a cue (the filled symbol, IN RNG,
# NN/QOR, the wheels down) is timed from the cue as lib.sh's find_cue finds it
# in a look-flight's saves (the same flight as far as the cue, saved under a
# second apart about it), plus the person's delay.
# NIGHTFALL_BRAKES_LATE=SECONDS puts the idle and the wheel brakes that much
# later again after the touchdown: with 40 the jet must still stop inside the
# field's 5 nm. NIGHTFALL_GEAR_LATE=SECONDS lowers the gear that much after
# 8/QOR (with 20 the jet touches down nearer, still short of the field).
# The checks: the debriefing's success, the pilot alive, the aircraft kept,
# undamaged (result and health) and landed, the six Mavericks fired and each
# guided to a vehicle of the column (none GIMBL or NOTGT), at least three of
# its six trucks and tanks destroyed by them, no friendly hit, no missile nor
# gun burst at the pilot (e2e_files.shots_at_pilot over the log and every
# save, the look-flights' too) and no hit on him; the radar's GMTI picture and
# GMTT lock from the look-flights' saves; the touchdown on or short of the
# field, rolling toward it; the jet stopped within 5 nm of the field.
# NIGHTFALL_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${NIGHTFALL_SHOTS:-}" ] || NIGHTFALL_SHOTS="$NIGHTFALL_SHOTS/$pace"
e2e_fresh "nightfall (pace $pace)" NIGHTFALL_SHOTS

# press TICK STEP KEY...: keys; @ and other Shift signs as text.
press() {
    local t=$1 step=$2 k
    shift 2
    for k in "$@"; do
        case "$k" in
            [A-Z@!#\$]) echo "$t text $k" ;;
            *) echo "$t key $k press" ;;
        esac
        pace_last=$t
        t=$((t + step))
    done
}

passes=3
column='40 <= e <= 47'                                          # the column's slots: trucks, tanks, guns
brakes_late=${NIGHTFALL_BRAKES_LATE:-0}
gear_late=${NIGHTFALL_GEAR_LATE:-0}

# The cues as the look-flights found them (ticks); the flight is planned as
# far as they are known. Pass N: back_N (10/QOR: round for it, from the
# second), show_N (the filled symbol shows in GMTI), near_N (no P with it: a
# gun; the HUD's range to it reads $near_nm nm), steps_N (the presses of 1 that
# bring the P; then at once 2), inrng_N ("IN RNG").
for k in $(seq 1 $passes); do
    for v in back show near steps got inrng; do printf -v "${v}_$k" %s ''; done
done
gear= down=
near_nm=${NIGHTFALL_NEAR:-4.6} # by then the trucks, ahead of the guns, show too

cue() { local v=$1; [ -n "${!v}" ] && act "${!v}"; } # act at the cue VAR, once it is known

plan() { # the flight's script, as far as its cues are known
    pace_begin "$pace"
    fly_at_default 424 # Nightfall, the fifth active-duty mission
    act 1910; press "$T" 10 4 4 r @ P P 6 6 6 t a '\' - - - - # three steps under military power
    local pass v s
    for pass in $(seq 1 $passes); do
        if [ "$pass" -gt 1 ]; then
            cue "back_$pass" || return 0; press "$T" 30 l @   # 10/QOR: the ILS off, GMTI; round for the next pass
        fi
        cue "show_$pass" || return 0
        v="steps_$pass"
        [ -n "${!v}" ] || return 0
        if [ "${!v}" -gt 0 ]; then  # no P: a gun; from the range on, 1 once a second until the P shows
            cue "near_$pass" || return 0
            for ((s = 0; s < ${!v}; s++)); do press $((T + 100 * s)) 10 1; done
            v="got_$pass"; [ -n "${!v}" ] || return 0
            press $((pace_last + 50)) 10 2                         # the P: at once GMTT
        else
            press "$T" 10 2                                       # GMTT on the filled symbol with the P
        fi
        cue "inrng_$pass" || return 0; press "$T" 100 Return Return # IN RNG: two Mavericks at it
        act $((pace_last + 100))                               # at once: away for Qor, short of the column
        if [ "$pass" = 1 ]; then press "$T" 30 y l
        elif [ "$pass" -lt "$passes" ]; then press "$T" 30 l
        else press "$T" 10 l - - - - - - - - - - - - - - -; fi # home, fifteen steps back
        save_and_continue $((pace_last + 150)) # the turn away, nearest the guns: any burst at the jet shows
        save_and_continue $((pace_last + 250))
    done
    cue gear || return 0; act $((gear + gear_late * 100)); press "$T" 10 g # 8/QOR: the gear
    [ -n "$down" ] || return 0
    act $((down + brakes_late * 100)); press "$T" 10 - - - - - - - b # down: idle, the wheel brakes
    save_and_continue $((pace_last + 4000)) # stopped on the ground
    echo "$((pace_last + 100)) shot landed.bmp"
    keys $((pace_last + 200)) 10 Escape
    keys $((pace_last + 300)) 10 Down Return # END MISSION
}

# shown VAR 'EXPR': EXPR (Python over e2e_files.SaveView's names) on the save
# at which the look-flight for VAR found its cue.
shown() {
    python3 - "$work" "$1" "$2" <<'PY'
import os, sys
from e2e_files import SaveView, mission_saves
work, name, expr = sys.argv[1:]
for folder in ("look_%s_fine" % name, "look_" + name):
    found = mission_saves(os.path.join(work, folder))
    if found:
        print(eval(expr, SaveView(found[-1]).names()))
        break
PY
}

look_plan=plan look_data=$data
# Each pass takes the filled symbol (the target of interest: the nearest
# vehicle the radar sees as the column comes into its reach) when the P shows
# with it (a truck or a tank: the goals' targets): mostly a tank (the radar
# sees a tank from 5.1 nm, a truck from 4.1). Where it shows with no P (a gun,
# seen from 5.3 nm: mostly on pass 3, the tanks stopped; now and then on pass
# 2), once the HUD's range to it reads $near_nm nm, 1 once a second (each steps
# to the next farther, round) until the P shows: a truck; at once 2.
filled="radar.radar_mode == 9 and any(s in (2, 6) and $column for s, y, e in tracks)"
for k in $(seq 1 $passes); do
    [ "$k" = 1 ] || find_cue "back_$k" 'base == "QOR" and 0 < steer <= 10' 3000 400 # "10/QOR"
    find_cue "show_$k" "$filled" $([ "$k" = 1 ] && echo 1500 || echo 2500) 200
    if [ "$(shown "show_$k" 'radar.toi_priority')" = 1 ]; then
        printf -v "steps_$k" %s 0
    else
        find_cue "near_$k" "radar.radar_mode == 9 and range_nm is not None and range_nm <= $near_nm" 100 100
        for n in $(seq 1 12); do # 1 once a second: does the P show?
            printf -v "steps_$k" %s "$n"
            find_cue "step_${k}_$n" 'radar.radar_mode == 9' 30 100
            [ "$(shown "step_${k}_$n" 'radar.toi_priority')" != 1 ] || break
        done
        [ "$(shown "step_${k}_$n" 'radar.toi_priority')" = 1 ] || fail "pass $k: no P after $n presses of 1"
        printf -v "got_$k" %s 1
    fi
    find_cue "inrng_$k" 'video.seeker_locked == 1 and video.in_range == 1' 50 100   # "LOCK", "IN RNG"
done
find_cue gear 'base == "QOR" and 0 < steer <= 8' 2000 400                            # "8/QOR"
find_cue down 'on_ground' 6000 400                                                   # the altimeter stops

plan >"$work/fly.script"
code=$(e2e_run "$c" fly $((pace_last + 2000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }
python3 - "$c" "$work" <<'PY' || fail "the pilot did not come back from the Nightfall with its goals met as the README promises"
import glob, math, os, sys
from e2e_files import (aircraft_undamaged, at_default_level, launches, miles_from, mission_events, mission_saves,
                       mission_won, radar_tracks, saved, shots_at_pilot, Problems, ENTITY_TABLE, HIT_CODES, NM_FT,
                       OS_PUBLIC, QOR_FIELD, QOR_THRESHOLD_36)
root, work = sys.argv[1], sys.argv[2]
problems = Problems()
need = problems.need
need(at_default_level(root), "not flown at the default level")
entry, text, lost = mission_won(root, b"night.msn")
problems += lost
saves = mission_saves(root)
need(len(saves) == 7, "%d saves, not 7" % len(saves))
problems += aircraft_undamaged(entry, saves[-1])
need(entry.result.friendly_units == 0, "a friendly hit")
events = mission_events(root)
def look_saves(name):  # the saves of the look-flight for the cue NAME (its fine look's, when it had one)
    for folder in (name + "_fine", name):
        found = mission_saves(os.path.join(work, "look_" + folder))
        if found:
            return found
    return []
# The look-flights fly the same flight as far as their cues: their saves show a burst at the jet as well.
looked = [s for d in sorted(glob.glob(os.path.join(work, "look_*"))) for s in mission_saves(d)]
at_me = shots_at_pilot(events, saves + looked)
need(not at_me, "shot at the pilot: %s" % "; ".join(at_me))
need(not [e for e in events if e.target_slot == 0 and e.result_code in HIT_CODES], "the pilot was hit")
# The README's six Mavericks, two a pass, each guided to a truck or a tank of the column
# (none GIMBL, 1, nor NOTGT, 8), and three or more of them destroyed.
fired = launches(events, (204,))
need(len(fired) == 6, "%d Mavericks fired, not 6" % len(fired))
mavericks = [(e.target_slot, e.result_code) for e in fired]
need(all(40 <= s <= 45 and r not in (1, 8) for s, r in mavericks),
     "Mavericks (target, result) not guided to a truck or a tank: %s" % mavericks)
killed = {s for s, r in mavericks if r == 16 and 40 <= s <= 45}
need(len(killed) >= 3, "his Mavericks (target, result) %s destroyed only %s of the trucks and tanks" % (mavericks, sorted(killed)))
# The first pass's look-flights: the column in GMTI, then the nearest locked in GMTT.
def radar(data):
    r = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "nightfall", "ownship").radar
    return r.radar_mode, [(t.track_symbol, t.track_entity) for t in radar_tracks(r)]
column = set(range(40, 48))
shown = [radar(s) for s in look_saves("show_1")[-1:]]
need(shown and shown[0][0] == 9 and {e for s, e in shown[0][1]} <= column, "GMTI (9): %s" % shown)
locked = [m for m in map(radar, look_saves("inrng_1")) if m[0] == 10]
need(locked and len(locked[0][1]) == 1 and locked[0][1][0][1] in column, "GMTT (10): %s" % locked[:1])
# The touchdown (the down look-flight's first save on the ground): on or short of the field,
# rolling toward it.
touch = look_saves("down")[-1]
t = saved(touch, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "nightfall", "entities")
p, v = t.entity_position[0], t.entity_velocity[0]
toward = (QOR_FIELD[0] - p.north) * v[0] + (QOR_FIELD[1] - p.east) * v[1]
touched = (miles_from(QOR_FIELD, p), miles_from(QOR_THRESHOLD_36, p), math.hypot(v[0], v[1]) * 3600 / NM_FT)
need(touched[0] < 4.5 and (toward > 0 or touched[0] < 0.5),
     "the touchdown %.2f nm from the field (%.2f from the threshold) at %.0f knots, not rolling toward it" % touched)
# Stopped on the ground within 5 nm of the field.
t = saved(saves[-1], b"BOOKKEEPER_SAVE", ENTITY_TABLE, "nightfall", "entities")
p, v = t.entity_position[0], t.entity_velocity[0]
off = miles_from(QOR_FIELD, p)
need(off < 5.0 and math.hypot(*v) < 5.0, "the jet %.1f nm from the field at %.0f ft/s" % (off, math.hypot(*v)))
shots = ["%.0f s %.2f nm %d" % (e.launch_time, e.range / NM_FT, e.result_code) for e in fired]
print("nightfall: Mavericks (time, range, result) %s; touched down %.2f nm from the field (%.2f from the threshold) "
      "at %.0f knots; stopped %.2f nm from the field" % (", ".join(shots), touched[0], touched[1], touched[2], off))
if problems:
    sys.exit("nightfall: " + "; ".join(problems))
PY
keep_shots
[ -s "$c/landed.bmp" ] || fail "no landed.bmp"
echo "nightfall: presses of 1 on the passes: $steps_1 $steps_2 $steps_3"
echo "nightfall: pace $pace, the newcomer stopped the column, met the goals and landed alive, his jet undamaged"
