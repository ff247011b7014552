#!/usr/bin/env bash
# A game that cannot show its window says so and ends with status 1, never by
# a signal, the player's files as they were. CASE is one of
#   start        the game started as a player starts it (no GAME_BACKEND), with
#                DISPLAY naming no server, and with the X server (Xvfb) killed
#                at a spread of moments from 0 to 2 s after the start: before
#                the display is opened, while the window is made, and at the
#                Control Center; and a window asked for (GAME_BACKEND=sdl)
#                with no display named, where SDL would fall back to its
#                window-less stand-in; and a first start whose display can
#                show nothing (a live X server with SDL_VIDEODRIVER=dummy or
#                offscreen, or GAME_BACKEND=sdl with no display named): it
#                ends with status 1 before it makes the player's folder
#   stdout_gone  the X server killed while the exit report waits for a key,
#                the game's standard output a pipe whose reader is gone
#   stdout_full  the same, its standard output a pipe that has stopped
#                draining (full, and nobody reads)
# Each start must end within a generous bound, with the line that names the
# display on standard error. Needs Xvfb; without it the test is skipped (77).
set -uo pipefail
game=$1 root=$2 case=$3
. "$(dirname "$0")/lib.sh"
e2e_begin "display_exit_$case"
case $case in
    start | stdout_gone | stdout_full) ;;
    *) fail "no case '$case'" ;;
esac
command -v Xvfb >/dev/null || { echo "display_exit: Xvfb is missing; skipped"; exit 77; }
cp -r "$root" "$work/d"
player="$work/player"
xvfb= pid=
# Whatever happens, nothing started here outlives the test.
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null; e2e_capture; rm -rf "$work"' EXIT

poll=0.05
gone() { ! kill -0 "$1" 2>/dev/null; }
x_kill() {  # x_kill SIGNAL: the X server ends
    kill "-$1" "$xvfb" 2>/dev/null
    until_true 60 "the X server ends" gone "$xvfb"
    xvfb=
}
# game_start DISPLAY [REDIRECTION...]: the game in the background, as a player
# starts it with a display (the backend left to the game), $pid
game_start() {
    local on=$1
    shift
    (cd "$work/d" && exec env -u GAME_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$on" \
        ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$player" \
        "$game" skip_intro 2>"$work/game.err" "$@") &
    pid=$!
}
ended() {  # ended WHAT NAME: the game ends with status 1, with a line that names the display as NAME
    # ("DISPLAY=:5"), the player's files as before
    until_true 60 "$1: the game ends" gone "$pid"
    { wait "$pid"; } 2>/dev/null  # no word from bash of a signal that ended it
    status=$?
    pid=
    e2e_sane game
    [ "$status" = 1 ] || { cat "$work/game.err"; fail "$1: the game ended with $status, not 1"; }
    grep -qF "no window can be opened on the display ($2)" "$work/game.err" ||
        grep -qF "the connection to the display was lost ($2)" "$work/game.err" ||
        { cat "$work/game.err"; fail "$1: no line names the display ($2)"; }
    sums >"$work/after"
    diff "$work/before" "$work/after" >"$work/diff" || { cat "$work/diff"; fail "$1: the player's files changed"; }
    echo "display_exit_$case: $1: status 1, $(grep -m1 -o 'host: [^;]*' "$work/game.err")"
}

if [ "$case" = start ]; then
    # The player's folder, made by a first start, headless.
    echo "300 quit" >"$work/quit.script"
    e2e_game "$work/d" first 360000 GAME_PLAYER_DIR="$player" GAME_INPUT_SCRIPT="$work/quit.script" >/dev/null
    sums >"$work/before"
    [ -s "$work/before" ] || fail "the first start left no player's file"

    # A display that no server has: a number far above those Xvfb takes.
    n=$((4000 + RANDOM % 2000))
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    game_start ":$n" >"$work/game.out"
    ended "no server" "DISPLAY=:$n"

    # A window asked for, and no display named: SDL tries X11, then its
    # stand-in.
    (cd "$work/d" && exec env -u DISPLAY -u WAYLAND_DISPLAY GAME_BACKEND=sdl SDL_VIDEODRIVER=x11,offscreen \
        ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$player" \
        "$game" skip_intro >"$work/game.out" 2>"$work/game.err") &
    pid=$!
    ended "no display named" "no DISPLAY or WAYLAND_DISPLAY"

    # A first start that cannot show the game makes no player's folder.
    fresh="$work/fresh"
    x_start
    for how in "DISPLAY=$display SDL_VIDEODRIVER=dummy" "DISPLAY=$display SDL_VIDEODRIVER=offscreen" \
        "GAME_BACKEND=sdl DISPLAY= SDL_VIDEODRIVER=x11,offscreen" "GAME_BACKEND=sdl DISPLAY=$display SDL_VIDEODRIVER=dummy"; do
        # shellcheck disable=SC2086 # the words of $how are env's own
        (cd "$work/d" && exec env -u GAME_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $how ASAN_OPTIONS=detect_leaks=0 \
            SDL_AUDIODRIVER=dummy GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$fresh" "$game" skip_intro \
            >"$work/game.out" 2>"$work/game.err") &
        pid=$!
        until_true 60 "$how: the game ends" gone "$pid"
        { wait "$pid"; } 2>/dev/null
        status=$?
        pid=
        e2e_sane game
        [ "$status" = 1 ] || { cat "$work/game.err"; fail "$how: the game ended with $status, not 1"; }
        grep -q "no window can be opened on the display" "$work/game.err" ||
            { cat "$work/game.err"; fail "$how: the game did not say it cannot show itself"; }
        [ -e "$fresh" ] && { ls -R "$fresh"; fail "$how: the player's folder was made"; }
        echo "display_exit_$case: $how: status 1, no folder"
    done
    x_kill KILL

    # The spread: the window is made within the first tenths of a second (later
    # on a loaded machine), the Control Center comes up after it.
    i=0
    for at in 0 0.04 0.08 0.12 0.16 0.22 0.3 0.45 0.7 1.1 2; do
        x_start
        game_start "$display" >"$work/game.out"
        sleep "$at"
        gone "$pid" && { cat "$work/game.err"; fail "killed at ${at}s: the game ended before its display"; }
        # Killed hard and told to stop, in turn.
        if [ $((i % 2)) = 0 ]; then x_kill KILL; else x_kill TERM; fi
        ended "killed at ${at}s" "DISPLAY=$display"
        i=$((i + 1))
    done
    exit 0
fi

# The exit report waits in the window (the roster is missing); its text is in
# the game's standard output, not yet written out (a pipe takes it in blocks).
rm "$work/d/pilots/pilots.lst"
mkdir -p "$player/pilots"
sums >"$work/before"
x_start
if [ "$case" = stdout_gone ]; then
    # A pipe whose reader has ended.
    exec 7> >(exit 0)
    until_true 60 "the pipe's reader ends" gone "$!"
else
    # A pipe that nobody reads, filled to the brim beforehand.
    stalled_pipe
fi
game_start "$display" >&7
exec 7>&-
told() {
    gone "$pid" && { cat "$work/game.err"; fail "the game ended before its display"; }
    grep -q "fatal error" "$work/game.err"
}
until_true 120 "the report is told" told
x_kill TERM
ended "$case" "DISPLAY=$display"
