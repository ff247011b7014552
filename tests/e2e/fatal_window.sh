#!/usr/bin/env bash
# A fatal error in a real window (under Xvfb): the exit report's text stays in
# the window, with the same text on the terminal, until a key is pressed; then
# the program ends with the status the launcher expects (0); a line under the
# report says that a key closes the window. Here the roster is
# missing, and its message names the file. KEEP=DIR keeps the window's picture.
# Needs xvfb-run, xdotool and ImageMagick's import; without them it is skipped (77).
set -uo pipefail
game=$1 root=$2
. "$(dirname "$0")/lib.sh"
e2e_begin fatal_window
for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "fatal_window: $tool is missing; skipped"; exit 77; }
done
cp -r "$root" "$work/d"
rm "$work/d/pilots/pilots.lst"
mkdir -p "$work/player/pilots"  # the player's folder, also without a roster

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
# Inside the X server: start the game, wait until its window shows the report,
# take the picture, check it still waits, press a key, wait for the end.
work=$1 game=$2
cd "$work/d"
ASAN_OPTIONS=detect_leaks=0 GAME_BACKEND=sdl SDL_AUDIODRIVER=dummy GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$work/player" \
    "$game" skip_intro >"$work/game.out" 2>"$work/game.err" &
pid=$!
# The report is on the terminal first, then in the window: wait for both.
until grep -q "fatal error" "$work/game.err"; do
    kill -0 "$pid" 2>/dev/null || { echo "ended before its report" >"$work/why"; exit 1; }
    sleep 0.2
done
until import -window root "$work/window.png" 2>/dev/null &&
      [ "$(convert "$work/window.png" -fill black +opaque 'rgb(170,170,170)' -format '%[fx:mean>0?1:0]' info:)" = 1 ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the window closed before a key" >"$work/why"; exit 1; }
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null || { echo "the window did not wait for a key" >"$work/why"; exit 1; }
# Below the report, after a blank row, one line says that a key closes the
# window: text rows are 19 pixels from y 2, the report takes rows 0 to 2, and
# "Press any key to close this window." is 35 cells of 8 pixels.
id=$(xdotool search --name '^Skarnvale$' 2>/dev/null | head -1)
import -window "$id" "$work/own.png" 2>/dev/null
ink() {  # ink ROW: width of the text on that row of the window's text screen, 0 for none
    convert "$work/own.png" -crop "640x19+0+$((2 + 19 * $1))" +repage -fill black +opaque 'rgb(170,170,170)' \
        -format '%[fx:maxima>0 ? 1 : 0] %@' info: 2>/dev/null | awk '{ if ($1 == 0) print 0; else { split($2, g, "[x+]"); print g[1] + g[3] } }'
}
hint=$(ink 4)
[ "$(ink 3)" = 0 ] && [ "$hint" -gt $((33 * 8)) ] && [ "$hint" -le $((35 * 8)) ] ||
    { echo "no line under the report says a key closes the window (row 3: $(ink 3), row 4: $hint)" >"$work/why"; exit 1; }
# The key goes to the window with the focus; pressed again until the game has ended.
xdotool search --name '^Skarnvale$' windowfocus 2>/dev/null
while kill -0 "$pid" 2>/dev/null; do xdotool key space 2>/dev/null; sleep 0.3; done
wait "$pid"
echo $? >"$work/status"
INNER
chmod +x "$work/inner.sh"
xvfb-run -a -s "-screen 0 800x600x24" "$work/inner.sh" "$work" "$game"
[ -f "$work/why" ] && { cat "$work/game.err"; fail "$(cat "$work/why")"; }
e2e_sane game
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "the game ended with $(cat "$work/status" 2>/dev/null), not 0"
grep -qx 'fatal error 3: pilots file not found (c:pilots\\pilots.lst)' "$work/game.err" || { cat "$work/game.err"; fail "the terminal lacks the report"; }
grep -qx 'File Name - c:pilots\\pilots.lst' "$work/game.out" || { cat "$work/game.out"; fail "the report does not name the roster"; }
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work/window.png" "$KEEP/fatal_window.png"; fi
echo "fatal_window: the report stayed in the window, saying so, until a key; status 0"
