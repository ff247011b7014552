#!/usr/bin/env bash
# The whole game loop as a new player plays it, headless on a fresh copy of the
# demo data, restarted between runs as the launcher does (3: the flight ended,
# start again for the debriefing):
#   1. a new pilot is created, the theater, the Sweep, a store and the joystick
#      chosen, and the Sweep flown (it starts in the air: there is no take-off
#      to fly): radar on, time compressed, the enemy fighter ahead locked, the
#      state saved, a missile fired at it, then home on the autopilot steering
#      to the field's ILS, a dive, a slow glide with the gear down onto the level
#      ground before the field, and the mission ended from the pause menu: the
#      goals are met and the lieutenant is promoted;
#   2. the record and the debriefing are read in the Control Center, the saved
#      mission is chosen from the missions page's saved list and flown on (which
#      puts the career back as it was at the save): the missile still on its
#      rail is fired and the pilot ejects;
#   3. the new record and debriefing are read, and the program quits.
# The flight is steered open-loop: the run is virtual-time and repeats to the
# byte, and each outcome is checked in the files the game wrote (roster,
# game-state block, saved-mission list and save, the pilot's career file against
# its record layout) and in frames dumped on the way, whose texts are read glyph
# by glyph (frame_text.py); LOOP_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_fresh loop LOOP_SHOTS
# A fresh install: the two roster pilots, no saved missions.
[ -z "$(ls "$c/theater/qor/saved")" ] || fail "the data root is not fresh: saves in theater/qor/saved"

run() { e2e_run "$c" "$1" "${MAX_TICKS:-12000}"; }  # run NAME: prints the exit status
# The pause menu: continue, end mission, save the current state, exit to DOS.
end_mission() { keys "$1" 10 Escape; keys $(($1 + 100)) 10 Down Return; }
pilot=qorp0003   # the roster's counter stands at 2 in a fresh install

# ---- 1. New pilot, theater, mission, loadout, controls; the flight ----
{
    click 600 50 372          # PILOTS
    click 700 150 429         # the new pilot's name
    echo "720 text NOVA"
    echo "760 key Return press"
    click 800 147 457         # ADD: the picture page opens
    click 900 367 412         # the next picture
    echo "940 shot picture.bmp"
    click 950 586 439         # done: back to the pilots
    echo "990 shot pilots.bmp"
    click 1000 586 439        # done: the main page
    click 1100 50 412         # THEATERS
    click 1150 60 378         # the first theater
    echo "1200 shot theater.bmp"
    click 1250 586 439
    click 1350 50 452         # MISSIONS
    click 1380 135 380        # training
    click 1400 160 368        # the first training mission: the Sweep
    echo "1480 shot missions.bmp"
    click 1500 586 439
    click 1600 305 372        # ORDNANCE
    click 1650 180 370        # the first air-to-air store: AIM-9
    click 1700 400 286        # station 2 (an AIM-120 by default)
    echo "1780 shot ordnance.bmp"
    click 1800 586 439
    click 1900 305 452        # OPTIONS
    click 1950 95 421         # the control device: a joystick
    echo "1990 shot options.bmp"
    click 2000 586 439
    echo "2080 shot main.bmp"
    click 2100 586 439        # FLY: the flight starts about 550 ticks later
    # The flight, in the air at 15,000 ft heading north; T ticks of 1/100 s are
    # T/100 s of mission time, five times that at five times compression. The
    # stick is open-loop: after a change to the flight model the times below
    # may need trimming (a save_and_continue anywhere keeps the ownship's
    # position, speed and attitude in the save's BOOKKEEPER_SAVE entity table,
    # and pausing does not change the flight: shift the later lines by 62).
    echo "2654 shot airborne.bmp"
    echo "2740 joy x 0"
    echo "2740 joy y 0"           # the stick centred
    keys 2757 17 r q q q q    # radar on; time compressed five times
    keys 2912 17 3 3          # the air-to-air stores: the AIM-120
    keys 2998 10 2            # the radar's next mode locks the fighter ahead, its target of interest
    save_and_continue 3084    # saved before the shot
    echo "3206 shot aimed.bmp"
    keys 3214 10 Return       # fire
    echo "3223 shot fired.bmp"
    keys 3232 9 y l a         # home: the friendly base, its ILS, the autopilot steering there
    echo "3748 shot turned.bmp"
    keys 3765 5 - - - - - - - - - -   # throttle to idle
    keys 3816 9 q a           # compression off (5 -> 1), autopilot off
    echo "3834 joy y -0.5"        # nose down
    keys 4014 9 b q q q q     # speed brake out, compression five times again
    echo "4057 joy y 0"
    echo "4350 shot descent.bmp"
    keys 5124 10 a            # the autopilot levels off at about 3,600 ft and steers on
    keys 5313 5 b = = = = =   # speed brake in, some throttle: a slow glide toward the field
    echo "5554 shot approach.bmp"
    keys 6689 10 g            # gear down
    echo "7790 shot final.bmp"
    echo "8994 shot landed.bmp"   # down on the level ground before the field, rolling
    end_mission 9166
    keys 9566 10 Return
} >"$work/first.script"
code=$(run first)
e2e_sane first
[ "$code" = 3 ] || { tail -5 "$work/first.err"; fail "the first flight ended with $code, not 3 (back to the Control Center)"; }
grep -q "^NOVA@$pilot.plt@hd:pilots\\\\pilot2.bmp" "$c/pilots/pilots.lst" ||
    fail "the new pilot is not in the roster: $(cat "$c/pilots/pilots.lst")"
python3 - "$c/qd_exp.dat" <<'PY' || fail "the game-state block does not hold the player's choices"
import sys
from e2e_files import GAME_STATE
b = open(sys.argv[1], 'rb').read()
assert len(b) == GAME_STATE.size, len(b)
g = GAME_STATE.view(b)
assert g.theater_name.split(b'\0')[0] == b'hd:theater\\qor.thr', g.theater_name
assert g.mission_file.split(b'\0')[0] == b'hd:theater\\qor\\demo1.msn', g.mission_file
assert g.mission_kind == 0, "mission kind %d, not training" % g.mission_kind
assert g.pilot_file.split(b'\0')[0] == b'hd:pilots\\qorp0003.plt', g.pilot_file
assert g.pilot_name.split(b'\0')[0] == b'NOVA', g.pilot_name
assert g.custom_loadout == 1, "the loadout is not custom"
assert g.control_device == 3, "control device %d, not the joystick" % g.control_device
kinds = [s.store_kind for s in g.stations]
assert kinds[1] == 1 and g.stations[1].count == 1, "station 2: %s" % kinds
PY
save="$c/theater/qor/saved/00030001.sav"
[ -s "$save" ] || fail "the mission was not saved: $(ls "$c/theater/qor/saved")"
grep -q "^hd:theater\\\\qor.thr@hd:theater\\\\qor\\\\saved\\\\00030001.sav@hd:theater\\\\qor\\\\demo1.msn@" "$c/pilots/$pilot.pts" ||
    fail "the save is not in the pilot's list: $(cat "$c/pilots/$pilot.pts")"
# The save, taken with the enemy ahead: the radar's target of interest is an enemy aircraft.
target=$(python3 - "$save" <<'PY'
import sys
from e2e_files import ENTITY_SLOTS, ENTITY_TABLE, OS_PUBLIC, saved
data = open(sys.argv[1], 'rb').read()
table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "loop", "BOOKKEEPER_SAVE")
radar = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "loop", "OWNSHIP_SAVE").radar
tracks = radar.track_count
for track in radar.radar_tracks[:max(0, min(tracks, 10))]:
    symbol, entity = track.track_symbol, track.track_entity
    side = table.entity_side[entity] if 0 <= entity < ENTITY_SLOTS else 0
    if symbol in (2, 3) and side == 2:  # the target of interest or the locked track, hostile
        print(entity)
        break
else:
    sys.exit("loop: the radar holds no hostile target of interest in the save (%d tracks)" % tracks)
PY
) || fail "the flight did not reach its target"

# The pilot's career file against its record layout; prints one line to compare later.
career() {
    python3 - "$c/pilots/$pilot.plt" "$1" "$target" "$work/$1.text" <<'PY'
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
path, stage, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
b = open(path, 'rb').read()
problems = []
def need(ok, what):
    if not ok: problems.append(what)
head = PILOT_FILE_HEAD.view(b)
need(head.name.lstrip() == b'NOVA', "name %r" % head.name)
pilot = head.pilot
rank, status = pilot.rank, pilot.status
flight_time = pilot.flight_time
goals, lost = pilot.missions_met, pilot.aircraft_lost
shot_a, shot_b, shot_c, shot_d = pilot.shots_a, pilot.shots_b, pilot.shots_c, pilot.shots_d
count = head.entry_count
need(status == 0, "status %d, not training (a training flight leaves it)" % status)
need(count == 1, "%d flown missions, not 1 (one entry per mission)" % count)
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
theatre, mission = entry.theater.strip(), entry.mission.strip()
need(theatre == b'hd:theater\\qor.thr' and mission == b'hd:theater\\qor\\demo1.msn', "entry %r %r" % (theatre, mission))
rec = entry.result
kind, time = rec.mission_kind, rec.flight_time
result, met = rec.result, rec.goals_met
text = rec.text.split(b'\0')[0].decode('ascii')
own = []
fired_at_target = False
for e in entry.events[:entry.event_count]:
    shooter, aimed, model = e.shooter_slot, e.target_slot, e.weapon_model
    side, range_ = e.target_side, e.range
    if shooter == 0: own.append(model)
    if shooter == 0 and model == 201 and aimed == target and side == 2 and range_ > 0: fired_at_target = True
need(kind == 0, "mission kind %d" % kind)
need(abs(time - flight_time) < 0.01 and time > 30, "flight time %.1f s in the entry, %.1f s in the career" % (time, flight_time))
# A shot counts once its result is in; one still in flight at the end does not.
closed = shot_a + shot_b + shot_c + shot_d
need(201 in own and closed <= len(own) and (closed == len(own) or stage != 'landed'),
     "the ownship's shots %s, counters %d %d %d %d" % (own, shot_a, shot_b, shot_c, shot_d))
need(fired_at_target, "no AIM-120 of the ownship's aimed at aircraft %d" % target)
if stage == 'landed':
    # Landed by the field after the minimum flight time. With a priority target
    # down (today the friendly patrol's kill of the fighter the missile was
    # fired at) the Sweep is complete, and as the lieutenant's only mission it
    # brings promotion; without one only that goal is missing.
    need(lost == 0 and result != 2 and time >= 120, "aircraft lost %d, result %d, %.1f s flown" % (lost, result, time))
    need("LAND" not in text and "FLY FOR" not in text, "the landing or the flight time was not accepted: %r" % text)
    if met:
        need(goals == 1 and text == "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ",
             "%d missions met in the career, text %r" % (goals, text))
        need(rank == 1, "rank %d, not captain" % rank)
    else:
        need(goals == 0 and rank == 0 and "PRIORITY TARGET" in text, "rank %d, text %r" % (rank, text))
    open(sys.argv[4] + '.met', 'w').write(str(met))
else:
    # Restoring the save put the career back as it was when the mission was
    # saved (before the first flight's end): a lieutenant with no missions.
    need(rank == 0 and goals == 0, "rank %d, %d missions met after the restore" % (rank, goals))
    need(met == 0 and text.startswith("YOUR MISSION FAILED."), "goals met %d, text %r" % (met, text))
    need(lost == 1 and result == 2, "aircraft lost %d, result %d after the ejection" % (lost, result))
    need("YOU MANAGED TO EJECT SAFELY" in text and "ABOUT LOSING YOUR PLANE" in text, "text %r" % text)
if problems:
    sys.exit("loop: the career file after the %s flight: " % stage + "; ".join(problems))
open(sys.argv[4], 'w').write(text)
print("%.1f|%d|%s" % (time, len(own), text))
PY
}
first=$(career landed) || { keep_shots; exit 1; }

# ---- 2. The debriefing; the saved mission flown on ----
{
    echo "590 shot main2.bmp"
    click 600 468 372         # RECORD: the pilot's summary
    echo "700 shot record.bmp"
    click 750 620 240         # the training tab: the flown mission and its debriefing
    echo "830 shot debriefing.bmp"
    click 850 620 400         # back to the main page
    click 950 50 452          # MISSIONS
    click 1000 135 440        # saved
    click 1050 160 368        # the first saved mission
    echo "1130 shot saved.bmp"
    click 1150 586 439        # done
    echo "1230 shot restore.bmp"
    click 1250 586 439        # FLY
    echo "1976 shot resumed.bmp"
    keys 1993 10 Return       # the missile left on the rail, fired
    echo "2010 shot fired2.bmp"
    echo "2113 key Left Alt down"
    echo "2115 key E press"   # eject
    echo "2122 key Left Alt up"
    echo "2320 shot ejected.bmp"
    keys 3180 10 Return       # the menu after the ejection: end the flight
} >"$work/second.script"
code=$(run second)
e2e_sane second
[ "$code" = 3 ] || { tail -5 "$work/second.err"; fail "the restored flight ended with $code, not 3"; }
second=$(career ejected) || { keep_shots; exit 1; }
[ "${first#*|}" != "${second#*|}" ] || fail "the restored flight left the debriefing as it was: $second"

# ---- 3. The new debriefing; quit ----
{
    click 600 468 372
    echo "640 shot record2.bmp"
    click 650 620 240
    echo "730 shot debriefing2.bmp"
    click 750 620 400
    click 850 588 373         # QUIT
    echo "1150 key Return press"
} >"$work/third.script"
code=$(run third)
e2e_sane third
[ "$code" = 0 ] || { tail -5 "$work/third.err"; fail "quitting ended with $code, not 0"; }

# The frames: every one written; the debriefing pages show the career file's
# debriefing texts word for word, and the saved list the save's record.
for shot in picture pilots theater missions ordnance options main airborne aimed fired turned descent \
    approach final landed main2 record debriefing saved restore resumed fired2 ejected record2 debriefing2; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
shows() {  # shows FRAME FONT X Y WIDTH HEIGHT TEXT: the text box in the frame holds the text
    python3 "$here/frame_text.py" "$c/$1.bmp" "$c/bmps/$2.bmp" "$3" "$4" "$5" "$6" 2 "$7" >/dev/null ||
        fail "$1.bmp does not show the text expected"
}
shows debriefing courier 69 234 512 58 "$(cat "$work/landed.text")"
shows debriefing2 courier 69 234 512 58 "$(cat "$work/ejected.text")"
# Each Control Center step shows its outcome: the pages' labels (drawn from
# their corner plus their margin, a box's text one pixel in) and the briefing.
shows pilots euro 123 364 200 30 "NOVA"
shows missions euro 313 363 206 111 $'Mission Incomplete\nRank : LIEUTENANT\n'
shows main eurogrey 101 363 200 30 "Lt NOVA"     # a new pilot is a lieutenant before his first flight
shows main eurogrey 101 443 200 30 "Sweep"
shows main eurogrey 101 453 200 30 "Training"
shows main eurogrey 356 365 200 30 "Custom"       # the loadout
shows main eurogrey 356 443 200 30 "F16 FLCS"     # the control device: the joystick
shows restore eurogrey 101 453 200 30 "(Restored)"
met=$(cat "$work/landed.text.met")
if [ "$met" = 1 ]; then rank=Captain goals=Complete; else rank=Lieutenant goals=Incomplete; fi
shows record courier 131 94 200 30 "$rank"
[ "$met" = 1 ] && shows main2 eurogrey 101 363 200 30 "Capt NOVA"
shows record courier 223 184 200 30 "$met"        # missions met
shows record courier 381 184 200 30 "0"           # aircraft lost
shows record2 courier 131 94 200 30 "Lieutenant"
shows record2 courier 381 184 200 30 "1"
shows debriefing courier 189 58 200 30 "Sweep"
shows debriefing courier 189 94 200 30 "Undamaged"
shows debriefing courier 227 148 200 30 "$goals"
shows debriefing2 courier 189 94 200 30 "Destroyed"
shows debriefing2 courier 227 148 200 30 "Incomplete"
saved_text=$(python3 - "$c/pilots/$pilot.pts" <<'PY'
import sys
line = open(sys.argv[1], encoding='latin-1', newline='').read().split('\r\n')[1]
theatre, save, mission, date, start, flown, result = line.split('@')
sys.stdout.write("DATE FLOWN : %s\r\nSTART TIME : %s\r\nTIME FLOWN : %s\r\n\r\n%s" % (date, start, flown, result))
PY
)
shows saved euro 313 363 206 111 "$saved_text"
keep_shots
echo "loop: NOVA flew the Sweep and landed ($first), then resumed its save and ejected ($second)"
