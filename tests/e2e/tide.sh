#!/usr/bin/env bash
# The Tide flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: picked from the MISSIONS page's active-duty list and
# flown at the level a new pilot has (the demo's default, "Intermediate": the
# aircraft can be hit, damaged and shot down), from the mission's own start,
# inland 23 nm north of the convoy and heading straight at it.
#  - The MiG-21 that covers the convoy comes up to meet the jet: the radar on
#    (r), the AIM-120 (3), military power (\, then -) and the autopilot
#    holding the height (a); once the MiG shows in the radar's box, two mode
#    steps lock it (2 twice: SAM, then STT), and once the HUD's range reads
#    12.0 the four AIM-120s go at it some five seconds apart (Enter four
#    times), the lock held until four seconds after the last, by when each
#    steers itself (within some 8 nm of the MiG). Up here one fired from
#    14.5 nm or more may fail to close on the climbing MiG; its AA-8s come
#    from some 2 nm.
#  - The ships: 4 three times (the ground map with no store, the Mk 84, the
#    AGM-65) and 6 three times (the weapon video). Once the ground map shows
#    the ships (one cluster at its 40 nm scale), the nearest, the leading
#    freighter, is the target of interest: 2 locks it (FTT), and at IN RNG two
#    Mavericks go at it (Enter, Enter 4 s later). The video then follows the
#    first (MAV INF) and shows no IN RNG until it strikes: @ steps the radar
#    back to the ground map; once the ships show again 1 makes the other
#    freighter the target, 2 locks it (its range on the HUD) and two more
#    Mavericks go, aimed by the radar's lock. Then y and l: the autopilot
#    turns for Qor, and the time is compressed (q four times).
#  - Home: at 35/QOR the compression comes out (Q four times); at 26/QOR the
#    throttle ten steps back (- ten times), the speed brake out and the
#    autopilot off (b, a): the jet glides down toward the runway; once the
#    KTS dial reads 260 the gear goes down (g). The jet touches down south of
#    the field, short of it, rolling north toward it (the touchdown retracts
#    the speed brake); once the wheels are down, the throttle to idle (-
#    fifteen times more) and the wheel brakes (b); once the HUD's speed reads
#    0, Esc, END MISSION.
# PACE (the fourth argument) is a person's: a number of seconds puts every
# action that much after its cue, seedN each action its own 0 to 3 s after it,
# wideN its own 0 to 6 s (lib.sh's act). A person watches the game; the script
# looks at it instead (lib.sh's find_cue): for each cue a look-flight, the same
# as the real one up to there, saved every second or so from then on, finds
# when the game shows it, and the action comes that much later.
# TIDE_BRAKES_LATE=S puts the idle and the wheel brakes S seconds after the
# touchdown instead (the slack a slow hand has: the jet must still stop inside
# the field's 5 nm).
# The saves of the last flight hold the ground map, the seeker's lock and IN
# RNG, the second freighter locked, and the jet stopped by the field; the
# look-flight that found the touchdown holds the jet on the ground short of
# the field, rolling toward it. The pilot's career file holds the debriefing:
# the goals met, the pilot alive with his aircraft kept, undamaged and
# landed, both freighters sunk by his Mavericks, the MiG-21 shot down by his
# AIM-120s, four of each fired as the README says, no friendly hit and nothing
# shot at him (shots_at_pilot). TIDE_SHOTS=<folder> keeps the frames as PNG.
# TIDE_KEEP=<folder> keeps the flights' folders (the saves, to measure from).
# The flights are open-loop in virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${TIDE_SHOTS:-}" ] || TIDE_SHOTS="$TIDE_SHOTS/$pace"
e2e_fresh "tide (pace $pace)" TIDE_SHOTS
tide_keep() { [ -z "${TIDE_KEEP:-}" ] || { mkdir -p "$TIDE_KEEP" && cp -r "$work"/. "$TIDE_KEEP"/; }; }
tide_fail() { keep_shots; tide_keep; }
e2e_on_fail=tide_fail
brakes_late=$((${TIDE_BRAKES_LATE:-0} * 100))

typed() { echo "$1 text $2"; pace_last=$1; } # typed TICK TEXT: Shift keys, as typed
throttle_ten=$(printf -- '- %.0s' $(seq 10))
throttle_fifteen=$(printf -- '- %.0s' $(seq 15))

# The cues as the look-flights found them (ticks); the flight is planned as
# far as they are known. A save at a tick shows that tick's frame, whose keys
# were read before the frame was drawn: a key that needs what a frame draws
# (a radar symbol) comes a frame later, 10 ticks.
mig= m12= ships= inrng= again= q35= glide= gear= down= stopped=

plan() { # the flight's script, as far as its cues are known
    pace_begin "$pace"
    fly_at_default 410 # Tide, the fourth active-duty mission
    act 1910; keys "$T" 10 r 3 '\' - a # radar on; the AIM-120; military power; the height held
    [ -n "$mig" ] || return 0
    act $((mig + 10)); keys "$T" 20 2 2 # the MiG in the radar's box: SAM, then STT, locked
    echo "$((pace_last + 60)) shot mig.bmp"
    [ -n "$m12" ] || return 0
    # The HUD's range reads 12.0: four AIM-120s some five seconds apart.
    act "$m12"; keys "$T" 10 Return
    echo "$((pace_last + 50)) shot aim120.bmp"
    act $((m12 + 500)); keys "$T" 10 Return
    act $((m12 + 1000)); keys "$T" 10 Return
    act $((m12 + 1500)); keys "$T" 10 Return
    # Four seconds on, the AIM-120s steer themselves (within some 8 nm of the
    # MiG): the ground map, the Mk 84, the AGM-65; the weapon video.
    act $((m12 + 1900)); keys "$T" 10 4 4 4 6 6 6
    [ -n "$ships" ] || return 0
    # The ships on the ground map, the leading freighter the target of interest: FTT.
    act "$ships"; save_and_continue "$T"
    echo "$((pace_last + 20)) shot gm.bmp"
    keys $((pace_last + 40)) 10 2
    [ -n "$inrng" ] || return 0
    # IN RNG: two Mavericks at the freighter, 4 s apart.
    act "$inrng"; save_and_continue "$T"
    echo "$((pace_last + 20)) shot first.bmp"
    keys $((pace_last + 40)) 10 Return
    act $((inrng + 500)); keys "$T" 10 Return
    echo "$((pace_last + 5)) shot mav_inf.bmp" # the video follows the first
    act $((inrng + 900)); typed "$T" @ # back to the ground map
    [ -n "$again" ] || return 0
    # The ships again: the other freighter, FTT, two Mavericks 4 s apart; home.
    act $((again + 10)); keys "$T" 10 1
    act $((again + 100)); keys "$T" 10 2
    save_and_continue $((T + 100))
    echo "$((pace_last + 5)) shot freighter.bmp"
    act $((again + 300)); keys "$T" 10 Return
    act $((again + 700)); keys "$T" 10 Return
    act $((again + 1000)); keys "$T" 10 y l # home: Qor's runway 36 and its ILS; the autopilot turns
    act $((again + 1200)); keys "$T" 10 q q q q
    [ -n "$q35" ] || return 0
    act "$q35"; typed "$T" QQQQ # 35/QOR: the time back to 1
    echo "$((T + 100)) shot home.bmp"
    [ -n "$glide" ] || return 0
    # The glide: the throttle ten steps back, the speed brake, the autopilot off.
    act "$glide"; keys "$T" 10 $throttle_ten b a
    [ -n "$gear" ] || return 0
    act "$gear"; keys "$T" 10 g # the KTS dial at 260: the gear
    echo "$((T + 100)) shot gear.bmp"
    [ -n "$down" ] || return 0
    act $((down + brakes_late)); keys "$T" 10 $throttle_fifteen b # on the ground: idle, the wheel brakes
    echo "$((pace_last + 100)) shot touchdown.bmp"
    [ -n "$stopped" ] || return 0
    act "$stopped"; save_and_continue "$T" # the HUD's speed reads 0
    echo "$((pace_last + 20)) shot landed.bmp"
    keys $((pace_last + 100)) 10 Escape
    echo "$((pace_last + 50)) shot paused.bmp"
    keys $((pace_last + 100)) 10 Down Return # END MISSION
    keys $((pace_last + 400)) 10 Return
}

look_plan=plan look_data=$data
find_cue mig 'any(s == 2 for s, y, e in tracks)' 20 150                  # the MiG in the radar's box
find_cue m12 'range_nm is not None and range_nm < 12.05' 3500 150        # the HUD's range reads 12.0
find_cue ships 'radar.radar_mode == 7 and len(tracks) >= 4' 20 80        # the ground map (7) shows the ships
find_cue inrng 'video.in_range == 1' 20 80                               # IN RNG on the video
find_cue again 'radar.radar_mode == 7 and len(tracks) >= 4' 20 80        # the ships on the ground map again
find_cue q35 'base == "QOR" and 0 < steer <= 35' 3000 150                # 35/QOR
find_cue glide 'base == "QOR" and 0 < steer <= 26' 50 120                # 26/QOR
find_cue gear 'panel.panel_ias <= 260' 6000 300                          # the KTS dial reads 260
find_cue down 'on_ground' 20000 300                                      # the HUD's height stops falling
find_cue stopped 'on_ground and speed == 0' 1000 150                     # the HUD's speed reads 0

# The touchdown, as the look-flight that found it saw it: short of the field
# (south of it), rolling north toward it.
look_down="$work/look_down"
[ ! -d "${look_down}_fine" ] || look_down="${look_down}_fine"
touch=$(ls "$look_down"/theater/qor/saved/*.sav 2>/dev/null | tail -n 1)
[ -n "$touch" ] || fail "no save of the touchdown"
python3 - "$touch" <<'PY' || fail "the touchdown was not short of the field, rolling toward it"
import math, sys
from e2e_files import SaveView, NM_FT, QOR_FIELD
n = SaveView(open(sys.argv[1], "rb").read()).names()
p, v = n["pos"], n["table"].entity_velocity[0]
short = (QOR_FIELD[0] - p.north) / NM_FT
print("tide: touchdown %.2f nm short of the field (%.2f nm off it), the HUD's speed %d knots, %.0f ft/s north, KTS %d"
      % (short, n["miles"](QOR_FIELD), n["speed"], v[0], n["panel"].panel_ias))
if not (n["on_ground"] and short >= 0 and v[0] > 0):
    sys.exit("tide: the touchdown %.2f nm short of the field (past it when negative), %.0f ft/s north" % (short, v[0]))
PY

plan >"$work/fly.script"
code=$(e2e_run "$c" fly $((pace_last + 1000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c" <<'PY' || fail "the pilot did not come home from the Tide with its goals met as the README promises"
import sys
from e2e_files import (aircraft_undamaged, at_default_level, launches, miles_from, mission_events, mission_saves,
                       mission_won, radar_tracks, saved, shots_at_pilot, Problems, ENTITY_TABLE, HIT_CODES, NM_FT,
                       OS_PUBLIC, QOR_FIELD)
root = sys.argv[1]
problems = Problems()
need = problems.need

# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")

GM, FTT = 7, 8
FIRST, SECOND, MIG = 40, 41, 1
AIM_120, AGM_65 = 201, 204
saves = mission_saves(root)
need(len(saves) == 4, "%d saves, not 4" % len(saves))
if len(saves) == 4:
    views = []
    for k, data in enumerate(saves):
        own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "tide", "ownship")
        table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "tide", "entity table")
        tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(own.radar)]
        views.append(("save %d" % (k + 1), own.radar.radar_mode, tracks, own.video, table, own))
    # The ground map: the four ships, the leading freighter the target of
    # interest (the filled plain symbol).
    name, mode, tracks, video, table, own = views[0]
    need(mode == GM and {e for _, e in tracks} == {40, 41, 42, 43} and (2, FIRST) in tracks,
         "%s: the ground map (mode %d) shows %s" % (name, mode, tracks))
    # FTT on the first freighter: the seeker locked, IN RNG. Then FTT on the
    # other, while the video follows a Maverick on its way to the first.
    for (name, mode, tracks, video, table, own), ship in zip(views[1:3], (FIRST, SECOND)):
        need(mode == FTT and [e for _, e in tracks] == [ship], "%s: mode %d, tracks %s" % (name, mode, tracks))
    name, mode, tracks, video, table, own = views[1]
    need(video.video_weapon == 1 and video.seeker_locked == 1 and video.in_range == 1,
         "%s: video weapon %d, lock %d, in range %d" % (name, video.video_weapon, video.seeker_locked, video.in_range))
    print("tide: IN RNG with the freighter %.1f nm off; the second freighter locked at %.1f nm on the HUD" %
          (views[1][5].hud.target_range_nm, views[2][5].hud.target_range_nm))
    # Stopped on the ground by the field, the gear down.
    name, mode, tracks, video, table, own = views[3]
    p, v = table.entity_position[0], table.entity_velocity[0]
    off = miles_from(QOR_FIELD, p)
    speed = (v[0] ** 2 + v[1] ** 2) ** 0.5
    need(table.entity_state[0] == 1 and off < 5.0 and speed < 1.0 and own.panel.gear_down == 1,
         "%s: the jet (state %d, gear %d) %.1f nm from the field at %.0f ft/s" %
         (name, table.entity_state[0], own.panel.gear_down, off, speed))
    print("tide: stopped %.2f nm from the field, %.2f nm %s of it" %
          (off, abs(p.north - QOR_FIELD[0]) / NM_FT, "north" if p.north > QOR_FIELD[0] else "south"))

entry, text, lost = mission_won(root, b"tide.msn")
problems += lost
if saves:
    problems += aircraft_undamaged(entry, saves[-1])
need("FRIENDL" not in text, "the debriefing complains: %r" % text)
events = mission_events(root)
mine = lambda model: [(e.target_slot, e.result_code) for e in launches(events, (model,))]
need((FIRST, 16) in mine(AGM_65) and (SECOND, 16) in mine(AGM_65),
     "the Mavericks (target, result) %s did not sink both freighters (16)" % mine(AGM_65))
need((MIG, 16) in mine(AIM_120), "no AIM-120 shot the MiG-21 down: %s" % mine(AIM_120))
# As many launches as the README's keys: four AIM-120s, four Mavericks.
need(len(mine(AIM_120)) == 4, "%d AIM-120s fired, not 4: %s" % (len(mine(AIM_120)), mine(AIM_120)))
need(len(mine(AGM_65)) == 4, "%d AGM-65s fired, not 4: %s" % (len(mine(AGM_65)), mine(AGM_65)))
for e in launches(events, (AIM_120, AGM_65)):
    print("tide: model %d at slot %d from %.1f nm at %.0f s, flew %.0f s, result %d" %
          (e.weapon_model, e.target_slot, e.range / NM_FT, e.launch_time, e.time_of_flight, e.result_code))
at_me = shots_at_pilot(events, saves)
need(not at_me, "shot at the pilot: %s" % "; ".join(at_me))
hits = [(e.shooter_slot, e.weapon_model, e.result_code) for e in events if e.target_slot == 0 and e.result_code in HIT_CODES]
need(not hits, "the pilot was hit: %s" % hits)
if problems:
    sys.exit("tide: " + "; ".join(problems))
PY
keep_shots
tide_keep
echo "tide: at pace $pace the newcomer shot the MiG-21 down, sank both freighters, and landed at Qor alive, his jet undamaged"
