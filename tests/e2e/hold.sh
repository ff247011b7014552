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
    nolock | nested | refused_window) ;;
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
# first_game: a game headless on $player, held at its start (past its hold)
# until descriptor 8, its script, is written and closed.
first_game() {
    mkfifo "$work/first.script"
    e2e_background "$c" first 3000 GAME_PLAYER_DIR="$player"
    first=$pid
    exec 8>"$work/first.script"  # opened once the game opens its end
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
