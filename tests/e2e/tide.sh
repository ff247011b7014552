#!/usr/bin/env bash
# The Tide flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: picked from the MISSIONS page's active-duty list and
# flown at the level a new pilot has (the demo's default, "Intermediate": the
# aircraft can be hit, damaged and shot down), from the mission's own start,
# inland 23 nm north of the convoy and heading straight at it.
#  - The MiG-21 that covers the convoy comes up to meet the jet: the radar on
#    (r), the AIM-120 (3), military power (\, then -) and the autopilot
#    holding the height (a); once the radar shows the MiG, two mode steps lock
#    it (2 twice: SAM, then STT), and from 15 nm (the HUD's range reads 15.0)
#    the four AIM-120s go at it some ten seconds apart (Enter four times), the
#    lock held; those left once it is down fly on unguided.
#  - The ships: 4 three times (the ground map with no store, the Mk 84, the
#    AGM-65) and 6 three times (the weapon video). Once the ground map shows
#    the four ships, the nearest, the leading freighter, is the target of
#    interest (the patrol boats sail some 1.5 nm beyond the freighters): 2
#    locks it (FTT), and at IN RNG two Mavericks go at it (Enter, Enter).
#    The video then follows the first (MAV INF) and shows no IN RNG until it
#    strikes: @ steps the radar back to the ground map; once the
#    ships show again 1 makes the other freighter the target, 2 locks it
#    (its range on the HUD) and two more Mavericks go, aimed by the radar's
#    lock. Then y and l: the autopilot turns for Qor, and the time is
#    compressed (q four times).
#  - Home: at 30/QOR the compression comes out (Q four times); at 24/QOR the
#    throttle ten steps back (- ten times), the speed brake out and the
#    autopilot off (b, a): the jet settles into a glide that meets the ground
#    by the field; the gear goes down two minutes into the glide, settled
#    some 30 knots below 300 indicated (g). The touchdown retracts the speed brake; once the wheels are
#    down, the throttle to idle (- fifteen times more) and the wheel brakes
#    (b): the jet stops by the field. Then Esc, END MISSION.
# A person is slower than a script, and watches the game: PACE (the fourth
# argument) is a number of seconds (every action that much late) or seedN
# (each action late by its own 0 to 3 s, drawn from N; lib.sh's act). The
# actions the README ties to what the game shows (the MiG on the radar, its
# range at 15 nm, the ships on the ground map, IN RNG, the distances to QOR,
# the touchdown) are timed from where a first look-flight, the same up to
# there and saved every second or so after it (every 15 s over the long
# glide, then every second up to the touchdown), finds that cue, plus the
# person's delay. The saves of the last flight hold the radar and the weapon
# video at each step; the pilot's career file holds the debriefing: the goals
# met, the pilot alive with his aircraft landed, both freighters sunk by his
# Mavericks, the MiG-21 shot down by his AIM-120, no friendly hit and no
# missile fired at him (not even one that lost him on its way). TIDE_SHOTS=
# <folder> keeps the frames as PNG. The flights are open-loop in virtual time
# and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${TIDE_SHOTS:-}" ] || TIDE_SHOTS="$TIDE_SHOTS/$pace"
e2e_fresh "tide (pace $pace)" TIDE_SHOTS

# The cues, in the order the flight meets them; each is found by a look-flight
# that flies every action before it.
cues="mig ships inrng again q30 q24 glide down"
declare -A cue=()
looking=  # the cue the flight being written looks for (none: the whole flight)
saves=0   # the saves the flight has made so far

typed() { echo "$1 text $2"; pace_last=$1; } # typed TICK TEXT: Shift keys, as typed
save() { save_and_continue "$1"; saves=$((saves + 1)); }
look() {  # look CUE N STEP [FROM]: when the flight looks for CUE, N saves (at most as many as the
    # pilot's folder takes) every STEP ticks, some of them flown and the rest paused, from FROM (just
    # after the last key when not given); true when the flight goes on
    local n=$2 step=$3 from=${4:-$((pace_last + 20))}
    [ "$from" -gt "$pace_last" ] || from=$((pace_last + 20))
    [ "$n" -le $((32 - saves)) ] || n=$((32 - saves))
    if [ "$looking" = "$1" ]; then
        echo "LOOK $from $saves"
        local i
        for ((i = 0; i < n; i++)); do save_and_continue $((from + step * i)); done
        echo "END $((from + 10 + step * n))"
        return 1
    fi
}

flight() {
    pace_begin "$pace"
    saves=0
    fly_at_default 410 # Tide, the fourth active-duty mission
    act 1910; keys "$T" 10 r 3 '\' - a # radar on; the AIM-120; military power; the height held
    look mig 60 250 || return
    act "${cue[mig]}"; keys "$T" 20 2 2 # the MiG on the radar: SAM, then STT, locked
    echo "$(at $((${cue[mig]} + 80))) shot mig.bmp"
    # From 15 nm (the HUD's range reads 15.0), four AIM-120s some ten seconds apart.
    act "${cue[m15]}"; keys "$T" 10 Return
    echo "$(at $((${cue[m15]} + 50))) shot aim120.bmp"
    act $((${cue[m15]} + 1000)); keys "$T" 10 Return
    act $((${cue[m15]} + 2000)); keys "$T" 10 Return
    act $((${cue[m15]} + 3000)); keys "$T" 10 Return
    # The last away: the ground map, the Mk 84, the AGM-65; the weapon video.
    act $((${cue[m15]} + 3400)); keys "$T" 10 4 4 4 6 6 6
    look ships 20 200 || return
    # The ships on the ground map, the leading freighter the target of interest: FTT.
    act "${cue[ships]}"; save "$T"
    echo "$(at $((${cue[ships]} + 80))) shot gm.bmp"
    keys "$(at $((${cue[ships]} + 100)))" 10 2
    look inrng 40 200 || return
    # IN RNG: two Mavericks at the freighter.
    act "${cue[inrng]}"; save "$T"
    echo "$(at $((${cue[inrng]} + 80))) shot first.bmp"
    keys "$(at $((${cue[inrng]} + 100)))" 10 Return
    act $((${cue[inrng]} + 500)); keys "$T" 10 Return
    echo "$((T + 100)) shot mav_inf.bmp"
    act $((${cue[inrng]} + 900)); typed "$T" @ # back to the ground map
    look again 20 200 || return
    # The ships again: the other freighter, FTT, two Mavericks; home.
    act "${cue[again]}"; keys "$T" 10 1
    act $((${cue[again]} + 100)); keys "$T" 10 2
    save $((T + 100))
    echo "$((T + 180)) shot freighter.bmp"
    act $((${cue[again]} + 300)); keys "$T" 10 Return
    act $((${cue[again]} + 700)); keys "$T" 10 Return
    act $((${cue[again]} + 1000)); keys "$T" 10 y l # home: Qor's runway 36 and its ILS; the autopilot turns
    act $((${cue[again]} + 1200)); keys "$T" 10 q q q q
    look q30 30 200 $((T + 5000)) || return
    act "${cue[q30]}"; typed "$T" QQQQ # 30/QOR: the time back to 1
    echo "$((T + 100)) shot home.bmp"
    look q24 30 250 || return
    # 24/QOR: the throttle ten steps back, the speed brake, the autopilot off.
    act "${cue[q24]}"; keys "$T" 10 - - - - - - - - - - b a
    glide=$T
    act $((${cue[q24]} + 12000)); keys "$T" 10 g # two minutes into the glide, settled: the gear
    echo "$((T + 100)) shot gear.bmp"
    look glide 25 1500 || return
    look down 25 200 "${cue[glide]}" || return
    act "${cue[down]}"; keys "$T" 10 - - - - - - - - - - - - - - - b # on the ground: idle, the wheel brakes
    echo "$((T + 100)) shot touchdown.bmp"
    save $((T + 3000)) # stopped
    echo "$((T + 3080)) shot landed.bmp"
    act $((${cue[down]} + 3200)); keys "$T" 10 Escape
    echo "$((T + 50)) shot paused.bmp"
    keys $((T + 100)) 10 Down Return # END MISSION
    keys $((T + 500)) 10 Return
    echo "END $((T + 2500))"
}

# The look-flights: each flies the flight so far, then saves every half second
# of flight; the saves tell where the cue came.
for want in $cues; do
    looking=$want
    flight >"$work/look.script"
    read -r _ first skip < <(grep '^LOOK' "$work/look.script")
    read -r _ end < <(grep '^END' "$work/look.script")
    sed -i '/^LOOK\|^END/d' "$work/look.script"
    rm -rf "$work/look"
    cp -r "$c" "$work/look"
    code=$(e2e_run "$work/look" look "$end")
    [ "$code" = 124 ] || { tail -5 "$work/look.err"; fail "the look-flight for '$want' ended with $code"; }
    found=$(python3 - "$work/look" "$want" "$first" "$skip" <<'PY'
import math, os, struct, sys
from e2e_files import radar_tracks, saved, section, ENTITY_TABLE, NM_FT, OS_PUBLIC
root, want, first, skip = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
folder = os.path.join(root, "theater/qor/saved")
GM, NM = 7, NM_FT
rows = []
for name in sorted(os.listdir(folder))[skip:]:
    data = open(os.path.join(folder, name), 'rb').read()
    t = saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "tide", "entities")
    raw = section(data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "tide", "ownship")
    own = OS_PUBLIC.view(raw)
    hud = 448
    radar = own.radar
    tracks = [tr.track_entity for tr in radar_tracks(radar)]
    p = t.entity_position
    dist = lambda s: math.dist((p[0].north, p[0].east, p[0].down), (p[s].north, p[s].east, p[s].down)) / NM
    rows.append(dict(time=t.mission_time, comp=t.time_compression, mode=radar.radar_mode, tracks=tracks,
                     mig=dist(1), boat=min(dist(42), dist(43)), freighter=dist(40), second=dist(41), inrng=own.video.in_range,
                     qor=struct.unpack_from("<i", raw, hud + 116)[0], tag=raw[hud + 124:hud + 128],
                     knots=struct.unpack_from("<i", raw, hud + 5)[0], ias=struct.unpack_from("<i", raw, 218 + 95)[0], alt=-p[0].down,
                     climb=-t.entity_velocity[0][2]))
t0 = rows[0]["time"]
tick = lambda r: first + round((r["time"] - t0) * 100 / max(1, r["comp"]))
def first_of(ok, what):
    for r in rows:
        if ok(r):
            return r
    sys.exit("tide: the look-flight never saw %s; last: %s" % (what, rows[-1]))
if want == "mig":
    a = first_of(lambda r: 1 in r["tracks"], "the MiG-21 on the radar")
    b = first_of(lambda r: r["mig"] < 15.0, "the MiG-21 at 15 nm")
    print("mig=%d m15=%d" % (tick(a), tick(b)), file=sys.stdout)
    print("tide: the MiG shows %.1f nm off; 15 nm %.0f s later" % (a["mig"], b["time"] - a["time"]), file=sys.stderr)
elif want == "ships":
    a = first_of(lambda r: r["mode"] == GM and 40 in r["tracks"], "the ships on the ground map")
    print("ships=%d" % tick(a))
    print("tide: the ships show %.0f s after the 4s, the first freighter %.1f nm off" % (a["time"] - t0, a["freighter"]), file=sys.stderr)
elif want == "inrng":
    a = first_of(lambda r: r["inrng"] == 1, "IN RNG")
    print("inrng=%d" % tick(a))
    print("tide: IN RNG %.0f s after the lock, the first freighter %.1f nm off" % (a["time"] - t0, a["freighter"]), file=sys.stderr)
elif want == "again":
    a = first_of(lambda r: r["mode"] == GM and 41 in r["tracks"], "the ships again")
    print("again=%d" % tick(a))
    print("tide: the ships again %.0f s after @, the second freighter %.1f nm off, the nearest boat %.1f nm" % (a["time"] - t0, a["second"], a["boat"]), file=sys.stderr)
elif want in ("q30", "q24"):
    n = int(want[1:])
    a = first_of(lambda r: r["tag"].startswith(b"QOR") and 0 < r["qor"] <= n, "%d/QOR" % n)
    print("%s=%d" % (want, tick(a)))
    print("tide: %d/QOR at %.0f s, %.0f knots, %.0f ft" % (n, a["time"], a["knots"], a["alt"]), file=sys.stderr)
elif want == "glide":
    a = first_of(lambda r: r["climb"] > -0.5, "the touchdown")
    before = rows[max(0, rows.index(a) - 1)]
    print("glide=%d" % tick(before))
    print("tide: on the ground some %.0f s after the gear (the HUD's speed %d knots, indicated %d at the gear)" %
          (a["time"] - t0, rows[0]["knots"], rows[0]["ias"]), file=sys.stderr)
    if rows[0]["ias"] > 270:
        sys.exit("tide: the gear went down at %d knots indicated" % rows[0]["ias"])
elif want == "down":
    a = first_of(lambda r: r["climb"] > -0.5, "the touchdown")
    print("down=%d" % tick(a))
    print("tide: the touchdown at %.0f knots" % a["knots"], file=sys.stderr)
PY
) || fail "the look-flight for '$want' did not find its cue"
    for kv in $found; do cue[${kv%%=*}]=${kv#*=}; done
done

looking=
flight >"$work/fly.script"
read -r _ end < <(grep '^END' "$work/fly.script")
sed -i '/^END/d' "$work/fly.script"
code=$(e2e_run "$c" fly "$end")
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c" <<'PY' || fail "the pilot did not come home from the Tide with its goals met as the README promises"
import os, sys
from e2e_files import (at_default_level, miles_from, mission_won, radar_tracks, saved, shots_at_pilot, Problems,
                       ENTITY_TABLE, HIT_CODES, NM_FT, OS_PUBLIC, QOR_FIELD)
root = sys.argv[1]
problems = Problems()
need = problems.need

# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")

GM, FTT = 7, 8
FIRST, SECOND, MIG = 40, 41, 1
folder = os.path.join(root, "theater/qor/saved")
saves = []
for name in sorted(os.listdir(folder)):
    data = open(os.path.join(folder, name), 'rb').read()
    own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "tide", "ownship")
    table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "tide", "entity table")
    radar = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(radar)]
    saves.append((name, radar.radar_mode, tracks, own.video, table, own))
need(len(saves) == 4, "%d saves, not 4" % len(saves))
if len(saves) == 4:
    # The ground map: the four ships, the leading freighter the target of
    # interest (the filled plain symbol); the MiG-21 already down.
    name, mode, tracks, video, table, own = saves[0]
    need(mode == GM and {e for _, e in tracks} == {40, 41, 42, 43} and (2, FIRST) in tracks,
         "%s: the ground map (mode %d) shows %s" % (name, mode, tracks))
    need(table.entity_state[MIG] != 1, "%s: the MiG-21 still flies" % name)
    # FTT on the first freighter: the seeker locked, IN RNG. Then FTT on the
    # other, while the video follows a Maverick on its way to the first.
    for (name, mode, tracks, video, table, own), ship in zip(saves[1:3], (FIRST, SECOND)):
        need(mode == FTT and [e for _, e in tracks] == [ship], "%s: mode %d, tracks %s" % (name, mode, tracks))
    name, mode, tracks, video, table, own = saves[1]
    need(video.video_weapon == 1 and video.seeker_locked == 1 and video.in_range == 1,
         "%s: video weapon %d, lock %d, in range %d" % (name, video.video_weapon, video.seeker_locked, video.in_range))
    # Stopped on the ground by the field, the aircraft whole, the gear down.
    name, mode, tracks, video, table, own = saves[3]
    p, v = table.entity_position[0], table.entity_velocity[0]
    field_north, nm = QOR_FIELD[0], NM_FT
    off = miles_from(QOR_FIELD, p)
    speed = (v[0] ** 2 + v[1] ** 2) ** 0.5
    need(table.entity_state[0] == 1 and off < 5.0 and speed < 1.0 and own.panel.gear_down == 1,
         "%s: the jet (state %d, gear %d) %.1f nm from the field at %.0f ft/s" %
         (name, table.entity_state[0], own.panel.gear_down, off, speed))
    print("tide: stopped %.1f nm from the field, %.1f nm %s of it" %
          (off, abs(p.north - field_north) / nm, "north" if p.north > field_north else "south"))

entry, text, lost = mission_won(root, b"tide.msn")
problems += lost
need(entry.result.result == 0, "the aircraft was damaged: result %d" % entry.result.result)
need("FRIENDL" not in text, "the debriefing complains: %r" % text)
events = entry.events[:min(entry.event_count, 100)]
mine = lambda model: [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == model]
need((FIRST, 16) in mine(204) and (SECOND, 16) in mine(204),
     "the Mavericks (target, result) %s did not sink both freighters (16)" % mine(204))
need((MIG, 16) in mine(201), "no AIM-120 shot the MiG-21 down: %s" % mine(201))
# A missile fired at the pilot that lost him on its way is recorded with no
# target (-1): every enemy launch at him or at nothing counts.
at_me = [(e.shooter_slot, e.weapon_model, round(e.range), e.result_code) for e in shots_at_pilot(events)]
need(not at_me, "a missile was fired at the pilot (shooter, weapon, range, result): %s" % at_me)
hits = [(e.shooter_slot, e.weapon_model, e.result_code) for e in events if e.target_slot == 0 and e.result_code in HIT_CODES]
need(not hits, "the pilot was hit: %s" % hits)
if problems:
    sys.exit("tide: " + "; ".join(problems))
PY
keep_shots
echo "tide: at pace $pace the newcomer shot the MiG-21 down, sank both freighters, and landed at Qor alive"
