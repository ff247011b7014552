#!/usr/bin/env bash
# No test or tool script writes a player's own files.
#   scratch_home.sh clear HOME              empties the scratch home (before the runs)
#   scratch_home.sh check HOME SOURCES      after them
# CTest runs every test of this folder with HOME and XDG_DATA_HOME in the
# scratch home and without GAME_PLAYER_DIR, as a person starts the scripts by
# hand: a game that found no player's folder of the script's own choosing
# would make the user's under it. After the runs the scratch home must be
# empty. And every shell script in the source tree that starts the game (it
# sets GAME_BACKEND and names a game program) must name its player's folder
# itself or take the one lib.sh gives (./run, the launcher, plays the user's).
set -uo pipefail
what=$1 home=$2
case $what in
    clear)
        rm -rf "$home" && mkdir -p "$home"
        exit ;;
    check) ;;
    *) echo "scratch_home.sh: clear or check" >&2; exit 2 ;;
esac
sources=$3
status=0
left=$(cd "$home" 2>/dev/null && find . -mindepth 1 | sort | head -20)
if [ -n "$left" ]; then
    echo "scratch home: the runs wrote under HOME ($home):"
    echo "$left"
    status=1
fi
cd "$sources" || exit 2
while IFS= read -r -d '' f; do
    [ "$f" = ./run ] && continue
    grep -q 'GAME_BACKEND' "$f" || continue
    grep -Eq '\$\{?game\b|/game\b|\[game\b' "$f" || continue
    grep -q 'GAME_PLAYER_DIR' "$f" && continue
    [ "${f##*/}" != lib.sh ] && grep -q 'lib\.sh' "$f" && grep -Eq '^\s*e2e_(begin|fresh) ' "$f" && continue
    echo "scratch home: $f starts the game without a player's folder of its own"
    status=1
done < <(find . \( -name 'build*' -o -name '.?*' \) -prune -o -type f \( -name '*.sh' -o -name '*.py' -o -name run \) -print0)
[ $status = 0 ] && echo "scratch home: still empty; every script names its player's folder"
exit $status
