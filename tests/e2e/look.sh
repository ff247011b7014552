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
mkfifo "$work/fly.fifo"
python3 - "$game" "$work/fifo" "$work/fly.script" "$work/fly.fifo" "$work/looks" <<'PY' || fail "the watched flight did not go as the file's"
import os, subprocess, sys, time
from e2e_files import SaveView
game, root, script, fifo, looks = sys.argv[1:]
os.mkdir(looks)
lines = [l for l in open(script) if l.strip() and not l.startswith("#")]
last = int(lines[-1].split()[0])
env = dict(os.environ, GAME_BACKEND="headless", GAME_HEADLESS_DRAW="shots", GAME_DATA_ROOT=root,
           GAME_MAX_TICKS="6000", GAME_INPUT_SCRIPT=fifo, GAME_PLAYER_DIR=root)
run = subprocess.Popen([os.path.abspath(game), "skip_intro"], cwd=root, env=env,
                       stdout=open(root + ".out", "w"), stderr=open(root + ".err", "w"))
feed = open(fifo, "w")
states, ticks, k = [], [], 0
for t in range(25, last + 400, 25):
    while lines and int(lines[0].split()[0]) <= t:
        feed.write(lines.pop(0))
    name = os.path.join(looks, "%05d" % t)
    feed.write("%d look %s\n" % (t, name))
    feed.flush()
    while not os.path.exists(name) and run.poll() is None:
        time.sleep(0.001)
    if not os.path.exists(name):
        break  # the game has ended (after END MISSION)
    data = open(name, "rb").read()
    head, _, body = data.partition(b"\n")
    word, tick, state = head.split(b" ", 2)
    # Answered at its tick, or at the end of that pass of the loop: never past the next look, not yet written.
    assert word == b"look" and t <= int(tick) < t + 25, head
    ticks.append(int(tick))
    states.append(state)
    if state.startswith(b"flight"):
        v = SaveView(body)  # a whole save
        assert v.table.mission_time >= 0
    else:
        assert state == b"menu" and not body, head
feed.close()
run.wait()
assert run.returncode == 3, "ended with %d" % run.returncode
assert ticks == sorted(ticks), "looks out of order"
assert states[0] == b"menu" and b"flight flying" in states and b"flight paused" in states, set(states)
first = states.index(b"flight flying")
assert all(s == b"menu" for s in states[:first]), "a menu look inside the flight"
print("look: %d looks, the flight's first at tick %d" % (len(states), ticks[first]))
PY
e2e_sane fifo 2>/dev/null || true
! grep -q "runtime error\|AddressSanitizer" "$work/fifo.err" || fail "the sanitizers complained in the watched run"
for f in theater/qor/saved/00010001.sav pilots/qorp0001.plt qd_exp.dat; do
    cmp -s "$work/file/$f" "$work/fifo/$f" || fail "$f differs between the run from the file and the watched one"
done

# ---- A flight watched without a save, on a player's folder of its own: the
# looks make no folder there (the save's folder is made by a save alone) and
# leave no file; then a look the game cannot write (its folder is not there)
# ends the run at once with status 125 and a line that says so, instead of
# leaving the driver waiting.
cp -r "$data" "$work/own"
python3 - "$game" "$work/own" "$work/fly.script" "$work/own.fifo" "$work/own-looks" "$work/player" <<'PY' ||
import os, subprocess, sys, time
game, root, script, fifo, looks, player = sys.argv[1:]
os.mkdir(looks)
os.mkfifo(fifo)
lines = [l for l in open(script) if l.strip() and not l.startswith("#") and int(l.split()[0]) < 3000]
env = dict(os.environ, GAME_BACKEND="headless", GAME_HEADLESS_DRAW="shots", GAME_DATA_ROOT=root,
           GAME_MAX_TICKS="6000", GAME_INPUT_SCRIPT=fifo, GAME_PLAYER_DIR=player)
run = subprocess.Popen([os.path.abspath(game), "skip_intro"], cwd=root, env=env,
                       stdout=open(root + ".out", "w"), stderr=open(root + ".err", "w"))
feed = open(fifo, "w")
flying = 0
for t in range(25, 2950, 25):
    while lines and int(lines[0].split()[0]) <= t:
        feed.write(lines.pop(0))
    name = os.path.join(looks, "%05d" % t)
    feed.write("%d look %s\n" % (t, name))
    feed.flush()
    while not os.path.exists(name):
        assert run.poll() is None, "the game ended (%d) at the look of tick %d" % (run.returncode, t)
        time.sleep(0.001)
    flying += open(name, "rb").read().startswith(b"look %d flight flying" % t)
assert flying > 20, "%d looks in flight" % flying
feed.write("2975 look %s\n" % os.path.join(looks, "gone", "look"))
feed.flush()
deadline = time.monotonic() + 600
while run.poll() is None:
    assert time.monotonic() < deadline, "the game still runs after a look it cannot write"
    time.sleep(0.01)
feed.close()
assert run.returncode == 125, "ended with %d, not 125" % run.returncode
err = open(root + ".err").read()
assert "headless: cannot write the look %s" % os.path.join(looks, "gone", "look") in err, err[-400:]
PY
    fail "the watched flight on a player's folder of its own did not go as it should"
! grep -q "runtime error\|AddressSanitizer" "$work/own.err" || fail "the sanitizers complained in the run on its own folder"
[ ! -e "$work/player/theater" ] || fail "the looks made $(cd "$work/player" && find theater | tr '\n' ' ')in the player's folder"
left=$(cd "$work/player" && find . -iname 'look*')
[ -z "$left" ] || fail "the looks left $left in the player's folder"
echo "look: the watched run left the same save, career and game-state block as the run from the file; looks make no folder, and one that cannot be written ends the run"
