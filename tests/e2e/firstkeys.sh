#!/usr/bin/env bash
# When a pilot's keys start to count, headless on fresh copies of the demo
# data: the Weasel, flown at the default level, as a person starts it.
#  - The flight loop empties the keyboard once, as it starts, before its first
#    frame is drawn. A first run takes a frame every tick about the start and
#    finds the first that shows the cockpit (its panel's pixels those of the
#    cockpit a few seconds later, however dim the fade-in still has it).
#  - A second run presses t, r, a, b and w, one a tick from that very tick on
#    (the first few frames that show the cockpit read them, one or two each),
#    each down and up at once: held for no time, shorter than any frame. The
#    pilot's keys are read from the keys pressed and waiting, not from the keys
#    held as a frame starts, and nothing empties the keyboard once the cockpit
#    shows, so all five count: the TACAN on, the radar on, the autopilot on,
#    the speed brake out, the next waypoint (the save from the pause menu a
#    couple of seconds later shows it).
#  - A third run presses them while the loading picture still shows: the
#    flight's start empties the keyboard, and none of them counts.
# FIRSTKEYS_SHOTS=<folder> keeps the frames about the start as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh firstkeys FIRSTKEYS_SHOTS

from=1860 to=1960 # the ticks about the flight's start (FLY at 1350: the cockpit some 550 ticks later)
ref=2250          # the cockpit, a few seconds on: the picture the first frames are held against
loading=1800      # the loading picture still shows

start() { # start NAME: a fresh copy of the data; the script flies the Weasel
    rm -rf "${work:?}/$1" && cp -r "$data" "$work/$1"
    fly_at_default 396 # the Weasel, the third active-duty mission
}
pressed_from() { # pressed_from TICK: t, r, a, b and w, one a tick from TICK on, each down and up in its tick
    local t=$1 k
    for k in t r a b w; do printf '%d key %s down\n%d key %s up\n' "$t" "$k" "$t" "$k"; t=$((t + 1)); done
}
state() { # state NAME: the TACAN, the radar's mode, the autopilot, the speed brake and the waypoint in the run's save
    python3 - "$work/$1" <<'PY'
import sys
from e2e_files import mission_saves, SaveView
saves = mission_saves(sys.argv[1])
assert len(saves) == 1, "%d saves, not 1" % len(saves)
v = SaveView(saves[0]).names()
print(v["panel"].tacan_on, v["radar"].radar_mode, v["panel"].autopilot_on, v["head"].speed_brake_out,
      v["own"].steer.waypoint_index)
PY
}

# The first frame that shows the cockpit.
{
    start find
    for ((t = from; t <= to; t++)); do echo "$t shot f$t.bmp"; done
    echo "$loading shot loading.bmp"
    echo "$ref shot cockpit.bmp"
    echo "$((ref + 50)) quit"
} | sort -n -s -k1,1 >"$work/find.script"
code=$(e2e_run "$work/find" find $((ref + 500)))
e2e_sane find
[ "$code" = 0 ] || { tail -5 "$work/find.err"; fail "the run that looks for the cockpit ended with $code, not 0"; }
first=$(python3 - "$work/find" "$from" "$to" <<'PY'
import struct, sys
root, first_tick, last_tick = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def pixels(name):  # the palette indices of a 640 x 480 frame dump, bottom row first
    b = open("%s/%s.bmp" % (root, name), "rb").read()
    offset, (w, h) = struct.unpack_from("<I", b, 10)[0], struct.unpack_from("<ii", b, 18)
    assert (w, h) == (640, 480), (w, h)
    return b[offset:offset + w * h]
cockpit = pixels("cockpit")
def like_cockpit(name):  # the share of the lower half (the panel) drawn as the cockpit draws it
    p = pixels(name)
    same = sum(p[y * 640 + x] == cockpit[y * 640 + x] for y in range(0, 240, 2) for x in range(0, 640, 2))
    return same / (120 * 320)
assert like_cockpit("loading") < 0.5, "the frame before the flight already shows the cockpit"
for t in range(first_tick, last_tick + 1):
    if like_cockpit("f%d" % t) > 0.9:
        assert t > first_tick, "the cockpit shows from the first frame looked at, %d" % t
        print(t)
        break
else:
    sys.exit("no frame from %d to %d shows the cockpit" % (first_tick, last_tick))
PY
) || fail "the cockpit's first frame was not found"
[ -n "${FIRSTKEYS_SHOTS:-}" ] && { cp "$work/find/f$((first - 1)).bmp" "$c/before.bmp"; cp "$work/find/f$first.bmp" "$c/first.bmp"; cp "$work/find/loading.bmp" "$work/find/cockpit.bmp" "$c/"; }

# t, r, a, b and w from the cockpit's first frame on, held for no time: all five count.
{
    start first
    pressed_from "$first"
    save_and_continue $((first + 200))
    echo "$((first + 300)) quit"
} >"$work/first.script"
code=$(e2e_run "$work/first" first $((first + 800)))
e2e_sane first
[ "$code" = 0 ] || { tail -5 "$work/first.err"; fail "the run with the keys at the first frame ended with $code, not 0"; }
read -r tacan radar autopilot brake waypoint <<<"$(state first)" || fail "the save after the first frame's keys could not be read"
[ "$tacan" = 1 ] && [ "$radar" != 0 ] && [ "$autopilot" = 1 ] && [ "$brake" = 1 ] && [ "$waypoint" = 1 ] ||
    fail "t, r, a, b and w from the cockpit's first frame (tick $first) on: TACAN $tacan, radar mode $radar," \
        "autopilot $autopilot, speed brake $brake, waypoint index $waypoint"

# The same keys while the loading picture shows: the flight's start empties the keyboard.
{
    start loading
    pressed_from "$loading"
    save_and_continue $((first + 200))
    echo "$((first + 300)) quit"
} >"$work/loading.script"
code=$(e2e_run "$work/loading" loading $((first + 800)))
e2e_sane loading
[ "$code" = 0 ] || { tail -5 "$work/loading.err"; fail "the run with the keys at the loading picture ended with $code, not 0"; }
read -r tacan radar autopilot brake waypoint <<<"$(state loading)" ||
    fail "the save after the loading picture's keys could not be read"
[ "$tacan" = 0 ] && [ "$radar" = 0 ] && [ "$autopilot" = 0 ] && [ "$brake" = 0 ] && [ "$waypoint" = 0 ] ||
    fail "t, r, a, b and w while the loading picture shows counted: TACAN $tacan, radar mode $radar," \
        "autopilot $autopilot, speed brake $brake, waypoint index $waypoint"

keep_shots
echo "firstkeys: the cockpit first shows at tick $first; keys pressed from then on count, pressed during the loading picture not"
