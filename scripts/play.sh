#!/usr/bin/env bash
# Builds the game and starts it. Scores live in save.txt under
# FLURRYBASH_SCORE_DIR (default: ~/.local/share/flurrybash); an empty file is
# made there when there is none, and an existing one is never touched. Beside
# it goes the writers' lock save.lock, which only you may open, so that no
# other user can hold up your saves by locking it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play

score_dir=${FLURRYBASH_SCORE_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/flurrybash}
build=build/play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLURRYBASH_TESTS=OFF \
    -DFLURRYBASH_SCORE_DIR="$score_dir" >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$score_dir"
(set -o noclobber; : >"$score_dir/save.txt") 2>/dev/null || true
(umask 077 && set -o noclobber && : >"$score_dir/save.lock") 2>/dev/null || true
exec "$build/flurrybash"
