#!/usr/bin/env bash
# How the high-score table behaves on large score files in the real window:
# HIGHSCORES clicked on score files of 100,000, 1,000,000 and 4,000,000 lines
# (or the counts given), timed from the click to the last change of the
# list's area, with the longest gap between two repaints of the window in
# that time and the program's peak memory. The floor beside it: the same file
# read and ordered the same way, shown by the toolkit's own list view over a
# string model (tests/qt/list_view_floor). Runs under its own Xvfb and
# openbox; not a test, a measurement.
#
#   scripts/bench-table.sh [BUILD_DIR] [LINES...]
#
# BUILD_DIR defaults to build/test. Each program and size runs RUNS times
# (3 unless set); the medians are shown. While it runs, the build's score file
# holds the generated lines; it is put back at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/test}")
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100000 1000000 4000000)
export GAME=${GAME:-$build/flurrybash}
probe=$build/tests/qt/repaint_probe
floor=$build/tests/qt/list_view_floor
export ARTIFACTS=${ARTIFACTS:-$(mktemp -d)}
runs=${RUNS:-3}
score_file=$(sed -n 's/^FLURRYBASH_SCORE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")/save.txt
[[ -x "$probe" ]] || { echo "no $probe: it needs libxdamage-dev and libxtst-dev" >&2; exit 1; }

mkdir -p "$(dirname "$score_file")"
kept=$(mktemp)
had_file=false
if [[ -e "$score_file" ]]; then cp -p "$score_file" "$kept"; had_file=true; fi
put_back() {
    if $had_file; then cp -p "$kept" "$score_file"; else rm -f "$score_file"; fi
    rm -f "$kept"
}
source tests/window/x_session.sh
trap 'stop_session; put_back' EXIT
start_x 1280x1024

# Scores as many games by few players make them.
write_scores() {
    awk -v n="$1" 'BEGIN {
        split("Bob Playe Ann Kim Zed Oskar Li Maxim", names, " ")
        srand(28)
        for (i = 0; i < n; i++) printf "%s   %d\r\n", names[int(rand() * 8) + 1], int(rand() * 30001) * 10
    }' >"$score_file"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# One run of "$@", whose window is titled $1 (the rest is the command):
# prints the probe's four figures and the peak memory in KiB.
run_once() {
    local title=$1 pid window figures
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    window=$(wait_for_window "$title")
    client_geometry "$window"
    # The first click activates the window, which repaints it whole; the
    # sky takes it and does nothing.
    click_client 600 100
    sleep 1
    # HIGHSCORES, and the list box Memo1's rectangle.
    figures=$("$probe" "$title" 440 476 56 72 209 137)
    echo "$figures $(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

printf '%-9s %-12s %12s %14s %9s %12s\n' lines program "to the list" "longest gap" repaints "peak memory"
for lines in "${sizes[@]}"; do
    write_scores "$lines"
    for program in game floor; do
        results=()
        for _ in $(seq "$runs"); do
            if [[ $program == game ]]; then
                results+=("$(run_once "Frostvale : Flurrybash" "$GAME")")
            else
                results+=("$(run_once "List view floor" "$floor" "$score_file")")
            fi
        done
        column() { printf '%s\n' "${results[@]}" | awk -v c="$1" '{ print $c }' | median; }
        printf '%-9s %-12s %9s ms %11s ms %9s %8s MiB\n' "$lines" "$program" "$(column 1)" "$(column 2)" \
            "$(column 3)" "$(($(column 5) / 1024))"
    done
done
