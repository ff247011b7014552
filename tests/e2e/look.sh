#!/usr/bin/env bash
# A driver's looks change nothing in the run, headless on a copy of the demo
# data: the demo pilot takes off, saves his flight from the pause menu and ends
# it, once from a script file and once from the same lines written into a FIFO
# by a driver that also asks for a look every 25 ticks and reads each before it
# writes on. Both runs leave the same save, career and game-state block, byte
# for byte; the looks before the flight say "menu", the rest are whole mission
# saves of the flight in tick order, and the run never passed a tick the driver
# had not yet written.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin look

{
    click 650 586 439 # FLY
    keys 1500 10 9
    keys 1600 17 '\' '\' '\'
    keys 2300 10 "Keypad 2" "Keypad 2" "Keypad 2"
    keys 2600 10 "Keypad 5" g
    save_and_continue 3000
    keys 3400 10 Escape
    keys 3500 10 Down Return # END MISSION
    keys 3800 10 Return
} >"$work/fly.script"
cp -r "$data" "$work/file"
code=$(e2e_run "$work/file" fly 6000)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight from the file ended with $code, not 3"; }

cp -r "$data" "$work/fifo"
python3 - "$game" "$work/fifo" "$work/fly.script" "$work" <<'PY' || fail "the watched flight did not go as the file's"
import os, sys
from e2e_drive import Feed
from e2e_files import SaveView
game, root, script, work = sys.argv[1:]
looks = os.path.join(work, "looks")
os.mkdir(looks)
lines = [l for l in open(script) if l.strip() and not l.startswith("#")]
last = int(lines[-1].split()[0])
feed = Feed(game, root, os.path.join(work, "fly.fifo"), root + ".out", root + ".err", 6000)
assert feed.open(), "the game ended (%d) before it read its input" % feed.game.returncode
seen = []  # (tick, state, mission time)
for t in range(25, last + 400, 25):
    while lines and int(lines[0].split()[0]) <= t:
        feed.write(lines.pop(0))
    name = os.path.join(looks, "%05d" % t)
    feed.write("%d look %s\n" % (t, name))
    if not feed.wait_for(name, "the look at %d" % t):
        break  # the game has ended (after END MISSION)
    data = open(name, "rb").read()
    head, _, body = data.partition(b"\n")
    word, tick, state = head.split(b" ", 2)
    # Answered at its tick, or at the end of that pass of the loop: never past the next look, not yet written.
    assert word == b"look" and t <= int(tick) < t + 25, head
    if state.startswith(b"flight"):
        seen.append((int(tick), state, SaveView(body).table.mission_time))  # a whole save
    else:
        assert state == b"menu" and not body, head
        seen.append((int(tick), state, None))
feed.close()
feed.game.wait()
assert feed.game.returncode == 3, "ended with %d" % feed.game.returncode
ticks, states = [t for t, _, _ in seen], [s for _, s, _ in seen]
assert ticks == sorted(ticks), "looks out of order"
assert states[0] == b"menu" and b"flight flying" in states and b"flight paused" in states, set(states)
first = states.index(b"flight flying")
assert all(s == b"menu" for s in states[:first]), "a menu look inside the flight"
# Each save is the flight at its look: the mission clock keeps the ticks' pace while flying (a
# hundred to the second) and stands still in the pause menu.
for (t1, s1, m1), (t2, s2, m2) in zip(seen[first:], seen[first + 1:]):
    if s1 == s2 == b"flight flying":
        assert abs((m2 - m1) - (t2 - t1) / 100) <= 0.15, "mission time %.2f to %.2f over ticks %d to %d" % (
            m1, m2, t1, t2)
    elif s1 == s2 == b"flight paused":
        assert m1 == m2, "the mission clock ran in the pause: %.2f to %.2f" % (m1, m2)
print("look: %d looks, the flight's first at tick %d" % (len(states), ticks[first]))
PY
e2e_sane fifo
for f in theater/qor/saved/00010001.sav pilots/qorp0001.plt qd_exp.dat; do
    cmp -s "$work/file/$f" "$work/fifo/$f" || fail "$f differs between the run from the file and the watched one"
done

# ---- A flight watched without a save, on a player's folder of its own: the
# looks make no folder there (the save's folder is made by a save alone) and
# leave no file; then a look the game cannot write (its folder is not there)
# ends the run at once with status 125 and a line that says so, instead of
# leaving the driver waiting.
cp -r "$data" "$work/own"
python3 - "$game" "$work/own" "$work/fly.script" "$work" "$work/player" <<'PY' ||
import os, sys
from e2e_drive import Feed
game, root, script, work, player = sys.argv[1:]
looks = os.path.join(work, "own-looks")
os.mkdir(looks)
lines = [l for l in open(script) if l.strip() and not l.startswith("#") and int(l.split()[0]) < 3000]
feed = Feed(game, root, os.path.join(work, "own.fifo"), root + ".out", root + ".err", 6000, player)
assert feed.open(), "the game ended (%d) before it read its input" % feed.game.returncode
flying = 0
for t in range(25, 2950, 25):
    while lines and int(lines[0].split()[0]) <= t:
        feed.write(lines.pop(0))
    name = os.path.join(looks, "%05d" % t)
    feed.write("%d look %s\n" % (t, name))
    assert feed.wait_for(name, "the look at %d" % t), "the game ended (%d) at the look of tick %d" % (
        feed.game.returncode, t)
    flying += open(name, "rb").read().startswith(b"look %d flight flying" % t)
assert flying > 20, "%d looks in flight" % flying
gone = os.path.join(looks, "gone", "look")
feed.write("2975 look %s\n" % gone)
# The game ends at that look: the wait is over when it has, or fails once the game stalls.
assert not feed.wait_for(gone, "the end at the look it cannot write"), "a look was written where it cannot be"
feed.close()
assert feed.game.returncode == 125, "ended with %d, not 125" % feed.game.returncode
err = open(root + ".err").read()
assert "headless: cannot write the look %s" % gone in err, err[-400:]
PY
    fail "the watched flight on a player's folder of its own did not go as it should"
! grep -q "runtime error\|AddressSanitizer" "$work/own.err" || fail "the sanitizers complained in the run on its own folder"
[ ! -e "$work/player/theater" ] || fail "the looks made $(cd "$work/player" && find theater | tr '\n' ' ')in the player's folder"
left=$(cd "$work/player" && find . -iname 'look*')
[ -z "$left" ] || fail "the looks left $left in the player's folder"
# A look asked for in the Control Center (answered "menu" at once) that cannot be
# written ends the run the same way.
cp -r "$data" "$work/menu"
echo "700 look $work/nowhere/look" >"$work/menu.script"
code=$(e2e_run "$work/menu" menu 3000)
e2e_sane menu
[ "$code" = 125 ] || fail "a menu look that cannot be written: the run ended with $code, not 125"
grep -q "headless: cannot write the look $work/nowhere/look" "$work/menu.err" || fail "the menu look's end not told"
echo "look: the watched run left the same save, career and game-state block as the run from the file; looks make no folder, and one that cannot be written ends the run"
