#!/usr/bin/env bash
# One game a player's folder, headless, the folder apart from the data root as
# a player's install has it:
#  - a second game started while the first runs on the folder says so on
#    standard error and ends with status 1, before it touches a file there;
#  - once the first has ended (quit, or killed by SIGKILL), a new game starts
#    and plays.
# The first game is held at its start by its input script, a FIFO it reads to
# the end: it runs on only when this script writes its keys and closes it.
set -uo pipefail
game=$1 data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin onegame
c="$work/c"
cp -r "$data" "$c"
python3 - "$game" "$c" "$work/player" "$work" <<'PY' || fail "$(cat "$work/why" 2>/dev/null)"
import os, signal, sys
from e2e_drive import Feed, start_headless
game, c, player, work = sys.argv[1:]
QUIT = b"600 mouse 586 373 1\n604 mouse 586 373 0\n900 key Return press\n"  # QUIT, then the farewell picture

def fail(why):
    open(os.path.join(work, "why"), "w").write(why)
    sys.exit(1)

def start(name, script):
    return start_headless(game, c, script, f"{work}/{name}.out", f"{work}/{name}.err", 3000, player)

def told(name):
    text = open(f"{work}/{name}.err").read()
    if "runtime error" in text or "AddressSanitizer" in text:
        fail(f"{name}: the sanitizers complained:\n{text}")
    return text

def held_at_start(name):
    """The game started with a FIFO for its script; returns it and the FIFO's
    feed once the game has opened the FIFO (past its folder's hold)."""
    feed = Feed(game, c, f"{work}/{name}.script", f"{work}/{name}.out", f"{work}/{name}.err", 3000, player)
    if not feed.open():
        fail(f"{name} ended with {feed.game.returncode} before it read its script:\n{told(name)}")
    return feed.game, feed

def plays(name):
    """A game on the folder to the Control Center and out: status 0."""
    open(f"{work}/{name}.script", "wb").write(QUIT)
    run = start(name, f"{work}/{name}.script")
    code = run.wait(timeout=600)
    if code != 0:
        fail(f"{name}: a game on the folder no other game uses ended with {code}, not 0:\n{told(name)}")
    told(name)

def listing():
    """Every name in the folder with its size, time and bytes."""
    out = []
    for top, dirs, files in sorted(os.walk(player)):
        for n in sorted(dirs + files):
            p = os.path.join(top, n)
            st = os.lstat(p)
            out.append((p, st.st_size, st.st_mtime_ns, open(p, "rb").read() if n in files else b""))
    return out

first, keys = held_at_start("first")
before = listing()
open(f"{work}/second.script", "wb").write(QUIT)
second = start("second", f"{work}/second.script")
code = second.wait(timeout=600)
if code != 1:
    fail(f"a second game on the folder ended with {code}, not 1:\n{told('second')}")
if f"Another game is running on the player's folder {player}" not in told("second"):
    fail(f"the second game did not say why it ended:\n{told('second')}")
if listing() != before:
    fail("the second game touched the player's folder")
keys.write(QUIT.decode())
keys.close()
if first.wait(timeout=600) != 0:
    fail(f"the first game ended with {first.returncode}, not 0:\n{told('first')}")
told("first")
plays("after-quit")

# The first game killed: the system lets go of its hold with it.
killed, keys = held_at_start("killed")
killed.send_signal(signal.SIGKILL)
if killed.wait(timeout=600) != -signal.SIGKILL:
    fail(f"the game to be killed ended with {killed.returncode}")
keys.close()
plays("after-kill")
PY
echo "onegame: a second game on a player's folder is refused, told, and touches nothing; after the first (quit or killed) a game plays"
