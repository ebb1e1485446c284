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
# The exit trap runs when the test is interrupted or told to end, too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The window manager of the current X server; its output goes to a log of
# its own under $ARTIFACTS, one per start, numbered in the order of the
# test's starts; a test's logs replace those of its last run.
wm_pid=
wm_log=
wm_starts=0
test_name=$(basename "$0" .sh)
rm -f "$ARTIFACTS/openbox-$test_name-"*.log

# Whether the window manager, within $1 seconds, announces itself on the root
# window (_NET_SUPPORTING_WM_CHECK) and then frames a probe window. openbox
# announces itself before it has finished starting, and the request to map a
# window made in between is lost: the window stays unmapped for good. A probe
# that has stood unframed for three seconds is therefore replaced by a new
# one. On a loaded machine the probe itself may take seconds to come up; that
# time does not count.
window_manager_manages() {
    local deadline=$(($(date +%s) + $1)) probe= probe_seen= id
    while (($(date +%s) < deadline)); do
        kill -0 "$wm_pid" 2>/dev/null || break
        if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *window* ]]; then
            if [[ -z $probe ]] || ! kill -0 "$probe" 2>/dev/null; then
                xmessage -name flurrybash-wm-probe -title flurrybash-wm-probe probe 2>/dev/null &
                probe=$!
                probe_seen=
            fi
            id=$(xdotool search --name '^flurrybash-wm-probe$' 2>/dev/null || true)
            id=${id%%$'\n'*}
            if [[ -n "$id" && $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]; then
                kill "$probe" 2>/dev/null || true
                wait "$probe" 2>/dev/null || true
                return 0
            fi
            if [[ -n "$id" ]]; then
                probe_seen=${probe_seen:-$(date +%s)}
                if (($(date +%s) - probe_seen >= 3)); then
                    kill "$probe" 2>/dev/null || true
                    wait "$probe" 2>/dev/null || true
                fi
            fi
        fi
        sleep 0.1
    done
    [[ -z $probe ]] || { kill "$probe" 2>/dev/null || true; wait "$probe" 2>/dev/null || true; }
    return 1
}

# Starts openbox on $DISPLAY and waits until it manages windows; starts it
# again, saying so, when it dies or does not come up in time.
start_window_manager() {
    local attempt
    for attempt in 1 2 3; do
        wm_starts=$((wm_starts + 1))
        wm_log="$ARTIFACTS/openbox-$test_name-$wm_starts.log"
        openbox >"$wm_log" 2>&1 &
        wm_pid=$!
        session_pids+=($wm_pid)
        if window_manager_manages 30; then return 0; fi
        if kill -0 "$wm_pid" 2>/dev/null; then
            echo "openbox on $DISPLAY does not manage windows after 30 s; starting it again (its output: $wm_log)" >&2
            kill -KILL "$wm_pid" 2>/dev/null || true
        else
            echo "openbox on $DISPLAY died while starting; starting it again (its output: $wm_log)" >&2
        fi
        wait "$wm_pid" 2>/dev/null || true
    done
    fail "openbox did not come up on $DISPLAY in three starts (see $ARTIFACTS/openbox-$test_name-*.log)"
}

# Starts the X server, with a screen of $1 (WIDTHxHEIGHT, 1024x768 unless
# given), and the window manager.
start_x() {
    local screen=${1:-1024x768} fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$fd_file" 2>/dev/null &
    session_pids+=($!)
    for _ in $(seq 100); do [[ -s "$fd_file" ]] && break; sleep 0.1; done
    [[ -s "$fd_file" ]] || fail "Xvfb did not start within 10 s"
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    start_window_manager
}

# Waits up to $2 seconds for a window titled exactly $1; prints its id.
wait_for_window() {
    local title=$1 seconds=${2:-20} id
    for _ in $(seq $((seconds * 10))); do
        # Managed by the window manager: mapped and framed. A window manager
        # may give the frame the window's title too (mutter 48 on X11).
        for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true); do
            if [[ $(xwininfo -id "$id" 2>/dev/null) == *IsViewable* &&
                $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no window titled '$title' appeared within ${seconds}s" >&2
    kill -0 "$wm_pid" 2>/dev/null || echo "openbox has died meanwhile; its output: $wm_log" >&2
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
