# Sourced by the real-window tests: a private X server with a window manager,
# real input through XTEST, and helpers to find, click and photograph the
# game's window. Everything started here is stopped when the test exits.
set -euo pipefail

GAME=${GAME:?set GAME to the flurrybash executable}
ARTIFACTS=${ARTIFACTS:-$PWD}
mkdir -p "$ARTIFACTS"

session_pids=()
stop_session() {
    local pid
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_session EXIT

# Starts the X server, with a screen of $1 (WIDTHxHEIGHT, 1024x768 unless
# given), and the window manager.
start_x() {
    local screen=${1:-1024x768} fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$fd_file" 2>/dev/null &
    session_pids+=($!)
    for _ in $(seq 100); do [[ -s "$fd_file" ]] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    openbox >/dev/null 2>&1 &
    session_pids+=($!)
    for _ in $(seq 100); do
        [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *window* ]] && break
        sleep 0.1
    done
    # openbox announces itself before it has finished starting; a window mapped
    # in between would never be managed.
    sleep 1
}

# Waits up to $2 seconds for a window titled exactly $1; prints its id.
wait_for_window() {
    local title=$1 seconds=${2:-20} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true)
        id=${id%%$'\n'*}
        # Managed by the window manager: mapped and framed.
        if [[ -n "$id" && $(xwininfo -id "$id" 2>/dev/null) == *IsViewable* &&
            $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no window titled '$title' appeared within ${seconds}s" >&2
    return 1
}

# Sets CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H for window $1.
client_geometry() {
    local info
    info=$(xwininfo -id "$1")
    CLIENT_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    CLIENT_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    CLIENT_W=$(awk '/Width:/ {print $2}' <<<"$info")
    CLIENT_H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# A left click at client point ($1, $2) of the window measured last.
click_client() {
    xdotool mousemove $((CLIENT_X + $1)) $((CLIENT_Y + $2))
    xdotool click 1
}

# Saves the client area of window $1 as PNG $2 (under $ARTIFACTS) and prints its path.
screenshot_client() {
    client_geometry "$1"
    local file="$ARTIFACTS/$2"
    import -window root -crop "${CLIENT_W}x${CLIENT_H}+${CLIENT_X}+${CLIENT_Y}" +repage "$file"
    echo "screenshot: $file" >&2
    echo "$file"
}

# The colour "r,g,b" of pixel ($2, $3) of PNG $1.
pixel() {
    convert "$1" -depth 8 -format "%[pixel:p{$2,$3}]" info: | sed -E 's/^[a-z]+\(//; s/\)$//' 
}

# Waits up to $2 seconds for child process $1 to end; sets EXIT_STATUS.
wait_for_exit() {
    local pid=$1 seconds=${2:-20}
    EXIT_STATUS=timeout
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            EXIT_STATUS=0
            wait "$pid" || EXIT_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    echo "process $pid still running after ${seconds}s" >&2
}

# Milliseconds on the wall clock.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
