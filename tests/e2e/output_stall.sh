#!/usr/bin/env bash
# The game's own lines never hold it, and a start that cannot show the game
# says so. CASE is one of
#   fatal_stdout   headless, a fatal error (the roster missing) with standard
#                  output a pipe that is full and whose reader has stopped:
#                  the game ends with the fatal error's status (0)
#   fatal_stderr   the same with standard error that pipe
#   fatal_socket   the same with standard error a Unix socket whose reader
#                  has stopped (full, and nobody reads), as a service's log
#   callsign_fifo  headless, callsign.lst a FIFO (told as not readable) with
#                  standard error that pipe: the game reaches the Control
#                  Center and quits as it does with standard error a file
#   lost_stderr    in a window (Xvfb), the X server killed at the Control
#                  Center with standard error that pipe: status 1
#   no_display     the game started directly with no display named (DISPLAY
#                  unset or empty, SDL_VIDEODRIVER=offscreen or dummy) and no
#                  GAME_BACKEND: it says it cannot show the game and ends with
#                  status 1 at once, making no player's folder; with
#                  GAME_BACKEND=headless and a script it runs as before
#   handed_socket  bash runs the game, then writes 288,894 bytes (seq) and LAST,
#                  its standard output and standard error one end of a socket
#                  pair whose reader waits until the game has ended and the
#                  socket is full: every byte arrives, bash ends with 0, and
#                  the socket's flags are as they were before the game
#   handed_pipe    the same with a pipe
# Each run must end within a generous bound. lost_stderr needs Xvfb and
# xdotool; without them the case is skipped (77).
set -uo pipefail
game=$1 root=$2 case=$3
. "$(dirname "$0")/lib.sh"
e2e_begin "output_stall_$case"
case $case in
    fatal_stdout | fatal_stderr | fatal_socket | callsign_fifo | lost_stderr | no_display | handed_socket | handed_pipe) ;;
    *) fail "no case '$case'" ;;
esac
if [ "$case" = lost_stderr ]; then
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "output_stall: $tool is missing; skipped"; exit 77; }
    done
fi
cp -r "$root" "$work/d"
player="$work/player"
xvfb= pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null; e2e_capture; rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
poll=0.05
gone() { ! kill -0 "$1" 2>/dev/null; }

# ends WHAT STATUS: the game ($pid) ends within the bound, with STATUS
ends() {
    until_true 120 "$1: the game ends" gone "$pid"
    { wait "$pid"; } 2>/dev/null
    local status=$?
    pid=
    [ "$status" = "$2" ] || { cat "$work/game.err" 2>/dev/null; fail "$1: the game ended with $status, not $2"; }
    echo "output_stall_$case: $1: ended with $status"
}
headless() {  # headless SCRIPT: the game headless on the copy, in the background, $pid; redirections follow
    local script=$1
    shift
    (cd "$work/d" && exec env GAME_BACKEND=headless GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$player" \
        GAME_MAX_TICKS=20000 GAME_INPUT_SCRIPT="$script" "$game" skip_intro "$@") &
    pid=$!
}

echo "300 quit" >"$work/quit.script"
case $case in
    fatal_stdout | fatal_stderr)
        rm "$work/d/pilots/pilots.lst"
        mkdir -p "$player/pilots"
        stalled_pipe
        if [ "$case" = fatal_stdout ]; then
            headless "$work/quit.script" >&7 2>"$work/game.err"
        else
            headless "$work/quit.script" >"$work/game.out" 2>&7
        fi
        exec 7>&-
        # The fatal error's status, as the launcher expects it (0).
        ends "a fatal error" 0
        if [ "$case" = fatal_stdout ]; then
            grep -q "fatal error 3: pilots file not found" "$work/game.err" || { cat "$work/game.err"; fail "the fatal error was not told"; }
        else
            grep -q "File Not Found" "$work/game.out" || { cat "$work/game.out"; fail "the exit report was not written"; }
        fi
        ;;
    fatal_socket)
        rm "$work/d/pilots/pilots.lst"
        mkdir -p "$player/pilots"
        # The socket's far end held open and never read, its near end filled
        # to the brim and handed to the game as its standard error, waiting
        # as it came (blocking).
        python3 - "$work" "$game" "$player" "$work/quit.script" <<'PY' || fail "$(cat "$work/why" 2>/dev/null)"
import os, socket, subprocess, sys, time
work, game, player, script = sys.argv[1:]
near, far = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
near.setblocking(False)
try:
    while True:
        near.send(b"x" * 4096)
except BlockingIOError:
    pass
near.setblocking(True)
env = dict(os.environ, GAME_BACKEND="headless", GAME_DATA_ROOT=f"{work}/d", GAME_PLAYER_DIR=player,
           GAME_MAX_TICKS="20000", GAME_INPUT_SCRIPT=script)
with open(f"{work}/game.out", "w") as out:
    game = subprocess.Popen([game, "skip_intro"], cwd=f"{work}/d", env=env, stdout=out, stderr=near.fileno())
near.close()
try:
    code = game.wait(timeout=120)
except subprocess.TimeoutExpired:
    game.kill()
    game.wait()
    open(f"{work}/why", "w").write("the game was held by its standard error, a socket nobody reads")
    sys.exit(1)
far.close()
if code != 0:
    open(f"{work}/why", "w").write(f"the fatal error ended with {code}, not 0")
    sys.exit(1)
PY
        grep -q "File Not Found" "$work/game.out" || { cat "$work/game.out"; fail "the exit report was not written"; }
        echo "output_stall_$case: a fatal error: ended with 0"
        ;;
    handed_socket | handed_pipe)
        python3 - "$work" "$game" "$player" "$work/quit.script" "${case#handed_}" <<'PY' || fail "$(cat "$work/why" 2>/dev/null)"
import fcntl, os, select, socket, subprocess, sys, termios, time
work, game, player, script, kind = sys.argv[1:]
def fail(why):
    open(f"{work}/why", "w").write(why)
    sys.exit(1)
if kind == "socket":
    near, far = (s.detach() for s in socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM))
else:
    far, near = os.pipe()
flags = fcntl.fcntl(near, fcntl.F_GETFL)
env = dict(os.environ, GAME_BACKEND="headless", GAME_DATA_ROOT=f"{work}/d", GAME_PLAYER_DIR=player,
           GAME_MAX_TICKS="20000", GAME_INPUT_SCRIPT=script)
shell = subprocess.Popen(["bash", "-c", '"$0" skip_intro; : >"$1"; seq 1 50000; echo LAST', game, f"{work}/ended"],
                         cwd=f"{work}/d", env=env, stdout=near, stderr=near, pass_fds=())
# The reader is slow: it reads nothing until the game has ended and the
# shell's lines fill what the other end holds (or the shell has ended).
until = time.monotonic() + 120
def queued():
    return int.from_bytes(fcntl.ioctl(far, termios.FIONREAD, b"\0\0\0\0"), "little")
while not (os.path.exists(f"{work}/ended") and queued() >= 32768) and shell.poll() is None:
    if time.monotonic() > until:
        shell.kill()
        fail("the game did not end, or the shell wrote nothing after it")
    time.sleep(0.05)
if not os.path.exists(f"{work}/ended"):
    fail(f"the shell ended ({shell.returncode}) before the game had")
got = b""
want = "".join(f"{i}\n" for i in range(1, 50001)).encode() + b"LAST\n"
# Until the shell has ended and nothing more is there.
while time.monotonic() < until:
    if select.select([far], [], [], 0.2)[0]:
        chunk = os.read(far, 65536)
        if not chunk:
            break
        got += chunk
    elif shell.poll() is not None:
        break
try:
    code = shell.wait(timeout=120)
except subprocess.TimeoutExpired:
    shell.kill()
    fail("the shell did not end")
after = fcntl.fcntl(near, fcntl.F_GETFL)
if after != flags:
    fail(f"the {kind}'s flags were {flags:#o} before the game and are {after:#o} after it")
if code != 0:
    fail(f"the shell ended with {code}, not 0: its writes after the game failed")
if not got.endswith(want):
    fail(f"{len(got)} bytes arrived; the shell's {len(want)} after the game did not, whole")
PY
        echo "output_stall_$case: the $case's flags kept, every byte of the shell's arrived"
        ;;
    callsign_fifo)
        # The player's folder of a first start, its call-sign list then a FIFO.
        headless "$work/quit.script" >"$work/first.out" 2>"$work/first.err"
        ends "a first start" 0
        [ -f "$player/pilots/callsign.lst" ] || fail "the first start made no call-sign list"
        rm "$player/pilots/callsign.lst"
        mkfifo "$player/pilots/callsign.lst"
        headless "$work/quit.script" >"$work/plain.out" 2>"$work/plain.err"
        ends "stderr a file" 0
        grep -q "File not readable: .*callsign.lst" "$work/plain.err" || { cat "$work/plain.err"; fail "the FIFO was not told"; }
        stalled_pipe
        headless "$work/quit.script" >"$work/game.out" 2>&7
        exec 7>&-
        ends "stderr a stalled pipe" 0
        [ -p "$player/pilots/callsign.lst" ] || fail "the FIFO was not kept"
        ;;
    lost_stderr)
        headless "$work/quit.script" >"$work/first.out" 2>"$work/first.err"
        ends "a first start" 0
        x_start
        stalled_pipe
        (cd "$work/d" && exec env -u GAME_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" \
            GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$player" "$game" skip_intro >"$work/game.out" 2>&7) &
        pid=$!
        exec 7>&-
        # The window open: the game runs on the display.
        window() {
            gone "$pid" && fail "the game ended before its window opened"
            [ -n "$(DISPLAY=$display xdotool search --name '^Skarnvale$' 2>/dev/null | head -1)" ]
        }
        until_true 120 "the window opens" window
        kill -KILL "$xvfb"
        xvfb=
        ends "the display lost" 1
        ;;
    no_display)
        for how in "-u DISPLAY" "DISPLAY=" "-u DISPLAY SDL_VIDEODRIVER=offscreen" "DISPLAY= SDL_VIDEODRIVER=dummy"; do
            # shellcheck disable=SC2086 # the words of $how are env's own
            (cd "$work/d" && exec env -u GAME_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $how \
                GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$player" GAME_MAX_TICKS=20000 "$game" skip_intro \
                >"$work/game.out" 2>"$work/game.err") &
            pid=$!
            ends "$how" 1
            grep -q "no display found (DISPLAY and WAYLAND_DISPLAY are unset).*GAME_BACKEND=headless" "$work/game.err" ||
                { cat "$work/game.err"; fail "$how: the game did not say it cannot show itself"; }
            grep -q "tick limit" "$work/game.err" && fail "$how: the game ran headless"
            [ -e "$player" ] && fail "$how: the game made a player's folder"
        done
        # Asked for, headless from a script: as before.
        headless "$work/quit.script" >"$work/game.out" 2>"$work/game.err"
        ends "GAME_BACKEND=headless" 0
        [ -f "$player/pilots/pilots.lst" ] || fail "the headless run made no player's folder"
        ;;
esac
exit 0
