#!/usr/bin/env bash
# How long the real program takes to show its title screen, against a bare Qt
# window of the same size with and without one line of text, and how much
# memory it holds on the title screen and the player-select screen, at the
# scale factors given. Runs under its own Xvfb and openbox; not a test, a
# measurement.
#
#   scripts/bench-startup.sh [BUILD_DIR] [SCALE...]
#
# BUILD_DIR defaults to build/test, the scales to 1 and 2. Each start is timed
# from launch to the first painted pixel of the window, ten times (RUNS), by
# tests/qt/first_paint_probe; the medians are shown, and the game's over the
# bare window's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/test}")
shift || true
scales=("$@")
[[ ${#scales[@]} -gt 0 ]] || scales=(1 2)
export GAME=${GAME:-$build/flurrybash}
bare=$build/tests/qt/bare_window
probe=$build/tests/qt/first_paint_probe
export ARTIFACTS=${ARTIFACTS:-$(mktemp -d)}
runs=${RUNS:-10}
source tests/window/x_session.sh
start_x 1920x1200

# The milliseconds from launching $@ to the first pixel of its window that is
# not the black of an unpainted X window.
time_to_paint() { "$probe" "Frostvale : Flurrybash" 100 300 "$@"; }

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

printf '%-6s %12s %12s %10s %8s %14s %14s\n' scale "bare window" "+ one line" "game" "ratio" "title RSS" "select RSS"
for scale in "${scales[@]}"; do
    export QT_SCALE_FACTOR=$scale
    bare_ms=() text_ms=() game_ms=()
    for _ in $(seq "$runs"); do
        bare_ms+=("$(time_to_paint "$bare")")
        text_ms+=("$(time_to_paint "$bare" text)")
        game_ms+=("$(time_to_paint "$GAME")")
    done
    # Memory, once the screens have been drawn.
    "$GAME" >/dev/null 2>&1 &
    game=$!
    window=$(wait_for_window "Frostvale : Flurrybash")
    sleep 2
    title_rss=$(rss_kib "$game")
    client_geometry "$window"
    click_client "$(awk -v s="$scale" 'BEGIN { printf "%d", 100 * s }')" "$(awk -v s="$scale" 'BEGIN { printf "%d", 476 * s }')"
    sleep 2
    select_rss=$(rss_kib "$game")
    kill "$game"; wait "$game" 2>/dev/null || true
    bare_median=$(printf '%s\n' "${bare_ms[@]}" | median)
    game_median=$(printf '%s\n' "${game_ms[@]}" | median)
    printf '%-6s %9s ms %9s ms %7s ms %8s %10s KiB %10s KiB\n' "$scale" "$bare_median" \
        "$(printf '%s\n' "${text_ms[@]}" | median)" "$game_median" \
        "$(awk -v g="$game_median" -v b="$bare_median" 'BEGIN { printf "%.2f", g / b }')" "$title_rss" "$select_rss"
done
