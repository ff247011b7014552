#!/usr/bin/env bash
# The one-game hold on a player's folder, where a player sees it. CASE is one of
#   nolock          a file system that does not lock the folder (flock answers
#                   ENOLCK, write_fault.c): the game plays, and says that it
#                   could not hold the folder on standard error and in the
#                   Control Center's error box
#   nested          a second game whose player's folder lies inside the folder
#                   of a game that runs, at two depths, made or not (a folder
#                   not there yet two levels down, the game's own pilots
#                   folder): refused at once (status 1, no wait), told, the
#                   running game's folder as it was, nothing made
#   outer           a start on a folder that holds a running game's folder (the
#                   game on P/a, the start on P, named two ways): refused at
#                   once, told, nothing made; once the game has ended, a
#                   start on P plays, P seeded though it was there
#   race            starts on P, P/a, P/a/b and P/a/../../P within moments of
#                   one another, on nothing yet and on a P that is there: one
#                   game plays, the others are refused and leave nothing
#   links           GAME_PLAYER_DIR through a link and ".." (lnk/../P, lnk
#                   leading to real/sub) is real/P, as the system finds it:
#                   its pilots are there, and a game running on real/P refuses
#                   it; a link that leads nowhere is told as such
#   refused_window  a second game on a held folder, and one on a folder inside
#                   it, started in a window (Xvfb): its refusal shows in the
#                   window until a key is pressed, then it ends with status 1
#                   (skipped without Xvfb and xdotool, 77)
# The first game is held at its start by its input script, a FIFO it reads: it
# runs on only when this script writes its keys and closes it.
set -uo pipefail
game=$1 root=$2 case=$3
. "$(dirname "$0")/lib.sh"
e2e_begin "hold_$case"
case $case in
    nolock | nested | outer | race | links | refused_window) ;;
    *) fail "no case '$case'" ;;
esac
if [ "$case" = refused_window ]; then
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "hold: $tool is missing; skipped"; exit 77; }
    done
fi
c="$work/c"
cp -r "$root" "$c"
player="$work/player"
xvfb= pid= first=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$first" ] || kill -KILL "$first" 2>/dev/null
      [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null; e2e_capture; rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
poll=0.05
gone() { ! kill -0 "$1" 2>/dev/null; }
ends() {  # ends WHAT STATUS: the game ($pid) ends within the bound, with STATUS
    until_true 120 "$1: the game ends" gone "$pid"
    { wait "$pid"; } 2>/dev/null
    local status=$?
    pid=
    [ "$status" = "$2" ] || { cat "$work/game.err" 2>/dev/null; fail "$1: the game ended with $status, not $2"; }
}
click() { printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"; }
# first_game [FOLDER]: a game headless on FOLDER ($player), held at its start
# (past its hold) until descriptor 8, its script, is written and closed.
first_game() {
    rm -f "$work/first.script"
    mkfifo "$work/first.script"
    e2e_background "$c" first 3000 GAME_PLAYER_DIR="${1:-$player}"
    first=$pid
    exec 8>"$work/first.script"  # opened once the game opens its end
}
# refused FOLDER TOLD: a start on FOLDER ends at once with status 1, saying TOLD
refused() {
    e2e_background "$c" game 3000 GAME_PLAYER_DIR="$1" GAME_INPUT_SCRIPT="$work/none.script"
    ends "a start on $1" 1
    e2e_sane game
    grep -qF "$2" "$work/game.err" || { cat "$work/game.err"; fail "$1: the refusal was not told"; }
}
# plays FOLDER: a game on FOLDER to its end, status 0
plays() {
    echo "300 quit" >"$work/plays.script"
    e2e_background "$c" plays 3000 GAME_PLAYER_DIR="$1"
    ends "a game on $1" 0
    e2e_sane plays
}
first_quits() {
    echo "300 quit" >&8
    exec 8>&-
    until_true 120 "the first game ends" gone "$first"
    first=
}

case $case in
    nolock)
        cc -shared -fPIC -O1 -o "$work/fault.so" "$(dirname "$0")/write_fault.c" -ldl || fail "cannot build the preload library"
        { echo "500 shot $work/center.bmp"; click 550 320 410; echo "700 quit"; } >"$work/nolock.script"
        e2e_background "$c" game 3000 LD_PRELOAD="$work/fault.so" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
            WRITE_FAULT=nolock WRITE_FAULT_DIR="$work" GAME_PLAYER_DIR="$player" GAME_INPUT_SCRIPT="$work/nolock.script"
        ends "a game on a folder it cannot hold" 0
        e2e_sane game
        grep -q "The player's folder $player cannot be held for this game" "$work/game.err" ||
            { cat "$work/game.err"; fail "the unheld folder was not told on standard error"; }
        [ -f "$player/pilots/pilots.lst" ] || fail "the player's folder was not made"
        [ -f "$work/center.bmp" ] || fail "no frame of the Control Center"
        box_says "$work/center.bmp" "PLAYER'S FOLDER NOT HELD:" "A SECOND GAME ON IT" "WOULD NOT BE STOPPED" ||
            fail "the Control Center's box does not say the folder is not held"
        ;;
    nested)
        first_game
        listing() { (cd "$player" && find . -printf '%p %s %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum); }
        listing >"$work/before"
        for inner in "$player/x/y" "$player/pilots"; do
            e2e_background "$c" game 3000 GAME_PLAYER_DIR="$inner" GAME_INPUT_SCRIPT="$work/none.script"
            ends "a start on $inner, inside a running game's folder" 1
            e2e_sane game
            grep -qF "Another game is running on the player's folder $player, and $inner lies inside it" "$work/game.err" ||
                { cat "$work/game.err"; fail "$inner: the refusal was not told"; }
            grep -q "Waiting" "$work/game.err" && { cat "$work/game.err"; fail "$inner: the refusal waited"; }
            listing >"$work/after"
            diff "$work/before" "$work/after" >"$work/diff" || { cat "$work/diff"; fail "$inner: the running game's folder changed"; }
        done
        [ -e "$player/x" ] && fail "a folder was made inside the running game's"
        first_quits
        ;;
    outer)
        first_game "$player/a"
        listing() { (cd "$player" && find . -printf '%p %s %T@\n' | sort); }
        listing >"$work/before"
        real=$(realpath "$player")
        for outer in "$player" "$player/a/.."; do
            refused "$outer" "Another game is running on a player's folder inside $real;"
            listing >"$work/after"
            diff "$work/before" "$work/after" >"$work/diff" || { cat "$work/diff"; fail "$outer: a folder or file was made"; }
        done
        first_quits
        [ -e "$player/pilots" ] && fail "the folder holding the game's was seeded while it ran"
        plays "$player"
        [ -f "$player/pilots/pilots.lst" ] || fail "a start on the folder made as the game's parent did not seed it"
        [ -f "$player/a/pilots/pilots.lst" ] || fail "the game's own folder inside was not kept"
        ;;
    race)
        names=(P P/a P/a/b P/a/../../P)
        for round in 1 2 3 4 5 6; do
            r="$work/r$round"
            mkdir "$r"
            [ $((round % 2)) = 0 ] && mkdir "$r/P"
            pids=()
            for i in 0 1 2 3; do
                mkfifo "$work/race$i.script"
                e2e_background "$c" "race$i" 3000 GAME_PLAYER_DIR="$r/${names[$i]}"
                pids[i]=$pid
            done
            pid=
            three_ended() {
                local n=0 p
                for p in "${pids[@]}"; do gone "$p" && n=$((n + 1)); done
                [ "$n" -ge 3 ]
            }
            until_true 120 "round $round: three of the four starts end" three_ended
            winner=
            for i in 0 1 2 3; do gone "${pids[i]}" || winner=$i; done
            [ -n "$winner" ] || fail "round $round: every start was refused"
            for i in 0 1 2 3; do
                [ "$i" = "$winner" ] && continue
                { wait "${pids[i]}"; } 2>/dev/null
                status=$?
                [ "$status" = 1 ] || { cat "$work/race$i.err"; fail "round $round: ${names[i]} ended with $status, not 1"; }
                e2e_sane "race$i"
                grep -q "Another game is running on" "$work/race$i.err" ||
                    { cat "$work/race$i.err"; fail "round $round: ${names[i]}: the refusal was not told"; }
            done
            # The one left is a game: past its hold, it opens its script.
            python3 - "$work/race$winner.script" <<'FEED' || fail "round $round: ${names[winner]} never read its script"
import errno, os, sys, time
until = time.monotonic() + 120
while True:
    try:
        fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
        break
    except OSError as e:
        if e.errno != errno.ENXIO or time.monotonic() > until:
            sys.exit(1)
        time.sleep(0.05)
os.write(fd, b"300 quit\n")
os.close(fd)
FEED
            pid=${pids[winner]}
            ends "round $round: the game on ${names[winner]}" 0
            e2e_sane "race$winner"
            # Nothing of the refused: no copy, no player's files but the game's.
            left=$(find "$r" -name '*.seed~*')
            [ -z "$left" ] || fail "round $round: copies left: $left"
            where=$(cd "$r" && find . -name pilots -type d)
            # -m: a name through a folder the winner did not make (P/a/../../P
            # when P/a is missing) resolves as the game resolves it, to P.
            want=$(cd "$r" && realpath -m --relative-to=. "${names[winner]}")
            [ "$where" = "./$want/pilots" ] || fail "round $round: the player's files are in '$where', the game was on ${names[winner]}"
            rm -f "$work"/race?.script
        done
        ;;
    links)
        mkdir -p "$work/real/sub"
        ln -s real/sub "$work/lnk"
        real=$(realpath "$work/real")
        plays "$work/lnk/../P"
        [ -f "$work/real/P/pilots/pilots.lst" ] || fail "lnk/../P was not made as real/P"
        [ -e "$work/P" ] && fail "lnk/../P was made as P beside lnk"
        first_game "$work/real/P"
        refused "$work/lnk/../P" "Another game is running on the player's folder $real/P;"
        refused "$work/lnk/../P/x" "Another game is running on the player's folder $real/P, and $real/P/x lies inside it"
        [ -e "$work/real/P/x" ] && fail "a folder was made inside the running game's"
        first_quits
        ln -s nowhere "$work/dang"
        plays "$work/dang"
        grep -qF "The player's folder cannot be made ($(realpath "$work")/dang is a link that leads nowhere (to nowhere))" "$work/plays.err" ||
            { cat "$work/plays.err"; fail "the link that leads nowhere was not told as such"; }
        [ -e "$work/nowhere" ] && fail "the link's target was made"
        ;;
    refused_window)
        first_game
        x_start
        for second in "$player" "$player/x/y"; do
            (cd "$c" && exec env -u GAME_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" \
                GAME_DATA_ROOT="$c" GAME_PLAYER_DIR="$second" "$game" skip_intro >"$work/game.out" 2>"$work/game.err") &
            pid=$!
            window() {
                gone "$pid" && { cat "$work/game.err"; fail "the second game ended without showing its refusal"; }
                id=$(DISPLAY=$display xdotool search --name '^Skarnvale$' 2>/dev/null | head -1)
                [ -n "$id" ]
            }
            until_true 120 "the refusal's window opens" window
            # The line may reach standard error a moment after the window shows.
            told() { grep -q "Another game is running on the player's folder $player" "$work/game.err"; }
            until_true 120 "the refusal on standard error" told
            # It waits for the player: a key closes it.
            gone "$pid" && fail "the refusal did not wait for a key"
            pressed() {
                DISPLAY=$display xdotool windowfocus "$id" key Return 2>/dev/null
                gone "$pid"
            }
            until_true 120 "a key closes the refusal" pressed
            { wait "$pid"; } 2>/dev/null
            status=$?
            pid=
            [ "$status" = 1 ] || { cat "$work/game.err"; fail "the refused game ended with $status, not 1"; }
            grep -q "Waiting" "$work/game.err" && { cat "$work/game.err"; fail "$second: the refusal waited"; }
            [ -e "$player/x" ] && fail "a folder was made inside the running game's"
            # The server may list the window a moment after its game ended: the
            # next start's search must not find this one.
            closed() { [ -z "$(DISPLAY=$display xdotool search --name '^Skarnvale$' 2>/dev/null)" ]; }
            until_true 120 "the refusal's window closes" closed
        done
        first_quits
        ;;
esac
echo "hold_$case: as it should"
exit 0
