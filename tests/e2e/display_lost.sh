#!/usr/bin/env bash
# The game ends within a bounded wait, leaving the player's files as they
# were, when its display (Xvfb) goes away or it is told to stop. CASE is one of
#   flight  the X server killed during a flight
#   pause   the X server killed in the pause menu
#   center  the X server killed at the Control Center
#   report  the X server killed while the exit report waits for a key
#   term    SIGTERM during a flight
#   hup     SIGHUP during a flight
#   term_headless, hup_headless  the same, headless
# The window's cases need Xvfb, xdotool and ImageMagick's import; without them
# they are skipped (77).
set -uo pipefail
game=$1 root=$2 case=$3
. "$(dirname "$0")/lib.sh"
e2e_begin "display_lost_$case"
case $case in
    flight | pause | center | report | term | hup)
        for tool in Xvfb xdotool import convert; do
            command -v "$tool" >/dev/null || { echo "display_lost: $tool is missing; skipped"; exit 77; }
        done ;;
    term_headless | hup_headless) ;;
    *) fail "no case '$case'" ;;
esac
cp -r "$root" "$work/d"
player="$work/player"  # the first start makes it from the demo's files
if [ "$case" = report ]; then
    rm "$work/d/pilots/pilots.lst"
    mkdir -p "$player/pilots"  # the player's folder, also without a roster: the report
fi
xvfb= pid=
# Whatever happens, nothing started here outlives the test.
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; e2e_capture; rm -rf "$work"' EXIT

alive() { kill -0 "$pid" 2>/dev/null; }
gone() { ! alive; }

ended() {  # ended STATUS: after the signal or the kill, the game must end soon, the player's files as they
    # were before it ($work/before)
    until_true 60 "the game ends" gone
    { wait "$pid"; } 2>/dev/null  # no word from bash of the signal that ended it
    status=$?
    pid=
    e2e_sane game
    sums >"$work/after"
    diff "$work/before" "$work/after" >"$work/diff" || { cat "$work/diff"; fail "the player's files changed"; }
    [ "$case" = report ] || [ -s "$work/before" ] || fail "the player's folder holds no file"
    [ "$status" = "$1" ] || { cat "$work/game.err"; fail "the game ended with $status, not $1"; }
}

if [ "${case%_headless}" != "$case" ]; then
    # Headless, in flight (the shot is taken some 500 ticks into it) and flying on.
    { fly_at_default 368; echo "2400 shot flying.bmp"; } >"$work/fly.script"
    e2e_background "$work/d" game 100000000 ASAN_OPTIONS=detect_leaks=0 GAME_INPUT_SCRIPT="$work/fly.script" \
        GAME_PLAYER_DIR="$player"
    until_true 600 "the flight begins" test -f "$work/d/flying.bmp"
    alive || { cat "$work/game.err"; fail "the game ended before the signal"; }
    sums >"$work/before"
    if [ "$case" = term_headless ]; then kill -TERM "$pid" && ended 143; else kill -HUP "$pid" && ended 129; fi
    echo "display_lost_$case: ended by the signal; the player's files as they were"
    exit 0
fi

x_start
export DISPLAY="$display"

(cd "$work/d" && ASAN_OPTIONS=detect_leaks=0 GAME_BACKEND=sdl SDL_AUDIODRIVER=dummy GAME_DATA_ROOT="$work/d" \
    GAME_PLAYER_DIR="$player" exec "$game" skip_intro >"$work/game.out" 2>"$work/game.err") &
pid=$!
window() {
    alive || { cat "$work/game.err"; fail "the game ended before its window opened"; }
    id=$(xdotool search --name '^Skarnvale$' 2>/dev/null | head -1) && [ -n "$id" ]
}
until_true 120 "the window opens" window
# The Control Center is up once its title ("CONTROL CENTER", in the top 20
# rows) shows in its own colour, at the end of the fade-in.
center_up() {
    alive || { cat "$work/game.err"; fail "the game ended before its Control Center"; }
    import -window "$id" "$work/window.png" 2>/dev/null &&
        [ "$(convert "$work/window.png" -crop 640x20+0+0 +repage -fill black +opaque 'srgb(255,207,69)' \
            -format '%[fx:maxima>0?1:0]' info: 2>/dev/null)" = 1 ]
}
# While flying the game holds the pointer in its window: moved away, it stays there.
held() {
    local X Y
    eval "$(xdotool mousemove 5 5 getmouselocation --shell 2>/dev/null)"
    [ "${X:-5}" != 5 ] || [ "${Y:-5}" != 5 ]
}
# A click is held long enough for the game's poll to see it pressed.
press_at() { xdotool mousemove --window "$id" "$1" "$2" mousedown 1 sleep 0.2 mouseup 1 2>/dev/null; }
to_flight() {  # FLY once the Control Center is up, clicked again while no flight has started
    until_true 120 "the Control Center comes up" center_up
    local limit=$((SECONDS + 300)) next=0
    until held && sleep 0.3 && held; do
        alive || { cat "$work/game.err"; fail "the game ended before its flight"; }
        [ "$SECONDS" -lt "$limit" ] || { cat "$work/game.err"; fail "no flight within 300s"; }
        if [ "$SECONDS" -ge "$next" ]; then
            press_at 586 439
            next=$((SECONDS + 10))
        fi
        sleep 0.5
    done
}

# A few seconds into the flight the old exit hung most often (Xlib's exit
# handlers looping over the dead connection): the flight goes on that long.
fly_on() {
    local until=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$until" ]; do
        alive || { cat "$work/game.err"; fail "the flight ended by itself"; }
        sleep 0.5
    done
}
# The pause menu's box, dark on the view, over the top of the view.
paused() {
    alive || { cat "$work/game.err"; fail "the game ended before its pause menu"; }
    local box
    import -window "$id" "$work/window.png" 2>/dev/null &&
        box=$(convert "$work/window.png" -crop 640x100+0+40 +repage -fill black +opaque 'srgb(4,8,4)' -fill white \
            -opaque 'srgb(4,8,4)' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null) &&
        [ "${box:-0}" -gt 1000 ] 2>/dev/null
}
to_pause() {  # Escape, pressed again while no pause menu shows (keys pressed as the flight begins are
    # dropped; the menu itself takes no Escape)
    local limit=$((SECONDS + 120)) next=0
    until paused; do
        [ "$SECONDS" -lt "$limit" ] || { cat "$work/game.err"; fail "no pause menu within 120s"; }
        if [ "$SECONDS" -ge "$next" ]; then
            # The keys go to the window with the focus (the pointer came and went by it).
            xdotool windowfocus "$id" key Escape 2>/dev/null
            next=$((SECONDS + 3))
        fi
        sleep 0.5
    done
}
case $case in
    flight) to_flight && fly_on 6 ;;
    pause) to_flight && to_pause ;;
    term | hup) to_flight ;;
    center) until_true 120 "the Control Center comes up" center_up ;;
    report) until_true 120 "the report is told" grep -q "fatal error" "$work/game.err" ;;
esac
alive || { cat "$work/game.err"; fail "the game ended before the $case case began"; }
sums >"$work/before"
start=$SECONDS
case $case in
    flight | pause | center | report)
        kill "$xvfb"
        ended 1
        grep -q "connection to the display was lost" "$work/game.err" || { cat "$work/game.err"; fail "no word of the lost display"; } ;;
    term) kill -TERM "$pid" && ended 143 ;;
    hup) kill -HUP "$pid" && ended 129 ;;
esac
echo "display_lost_$case: ended in $((SECONDS - start))s with $status; the player's files as they were"
