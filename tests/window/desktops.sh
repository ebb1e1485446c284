# Sourced by the desktop tests, after x_session.sh: the compositors players
# run, started as a test can run them. GNOME's mutter and KDE's kwin on
# Wayland, nested in a bare X server, and kwin and mutter as window managers
# of that X server. Each compositor gets a session bus, a runtime folder and
# a configuration folder of its own.
#
# A compositor left running spins on a core for good, and compositors start
# helpers of their own, so the test runs in namespaces of its own: its own
# process numbers, /tmp and network (so its X server's display, lock files
# and sockets are its own). When the test ends, all it started is asked to
# end and given ten seconds; a compositor still running then is ended by
# force and the rest given ten seconds more; whatever is left is named,
# killed, and fails the test. When the test is killed, or the program that ran it dies, the kernel
# kills everything in its namespace.
#
# After start_mutter_wayland or start_kwin_wayland:
#   WAYLAND_RUNTIME, WAYLAND_SOCKET  what a Wayland client needs to connect;
#   OUTPUT_X, OUTPUT_Y, OUTPUT_W, OUTPUT_H  where the compositor's screen
#       shows in the X server, in X pixels;
#   OUTPUT_SCALE  X pixels per logical pixel of that screen (mutter shows its
#       screen at its logical size, kwin at its device size).

if [[ ${FLURRYBASH_DESKTOP_NAMESPACE:-} != "$0" ]]; then
    own_namespace=(unshare --pid --fork --kill-child --mount-proc --net)
    if ! "${own_namespace[@]}" true 2>/dev/null; then
        echo "SKIP: no namespace of its own for the test (unshare needs root)"
        exit 77
    fi
    # The parent-death signal ends the test when the program that ran it dies.
    export FLURRYBASH_DESKTOP_NAMESPACE=$0
    exec setpriv --pdeathsig KILL -- "${own_namespace[@]}" bash "$0" "$@"
fi

# A /tmp of the test's own; whatever of the test (its script, the game, its
# artifacts) lies in the machine's /tmp shows through at its place.
own_tmp() {
    local path top
    mount --bind /tmp /mnt
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    for path in "$(realpath "$0")" "$GAME" "$ARTIFACTS" "${SCORE_DIR:-}"; do
        [[ $path == /tmp/?* ]] || continue
        top=${path#/tmp/}
        top=${top%%/*}
        [[ -e /tmp/$top ]] && continue
        if [[ -d /mnt/$top ]]; then mkdir "/tmp/$top"; else touch "/tmp/$top"; fi
        mount --bind "/mnt/$top" "/tmp/$top"
    done
}
own_tmp

# Every process of the namespace but the test's own shell and this look.
others_running() {
    local me=$BASHPID
    ps -e -o pid=,ppid=,stat=,args= | awk -v test="$$" -v me="$me" '$1 != test && $1 != me && $2 != me && $3 !~ /^Z/'
}

# Waits up to ten seconds for the rest to end; sets `left` to what still runs.
wait_for_the_rest() {
    for _ in $(seq 100); do
        left=$(others_running)
        [[ -z $left ]] && return
        sleep 0.1
    done
}

# Run on the test's every way out (x_session.sh turns HUP, INT and TERM into
# exits); the namespace's every other process is the test's.
stop_desktops() {
    local status=$? left=
    # A subshell of the test that fails runs the exit trap too: the test's
    # own shell stops the rest.
    ((BASHPID == $$)) || return "$status"
    trap - EXIT
    kill -TERM -1 2>/dev/null || true
    wait_for_the_rest
    # Now and then mutter spins instead of ending, and keeps its clients,
    # the game among them, on their display: ended by force, it lets them
    # go, and only what runs after that is the test's fault.
    local stuck
    stuck=$(awk '$4 ~ /(^|\/)(mutter|kwin_wayland|kwin_x11|kwin_wayland_wrapper)$/' <<<"$left")
    if [[ -n $stuck ]]; then
        echo "note: ended by force, a compositor that did not end when asked:" >&2
        echo "$stuck" >&2
        kill -KILL $(awk '{ print $1 }' <<<"$stuck") 2>/dev/null || true
        wait_for_the_rest
    fi
    if [[ -n $left ]]; then
        echo "FAIL: still running ten seconds after the test asked them to end:" >&2
        echo "$left" >&2
        kill -KILL -1 2>/dev/null || true
        status=1
    fi
    exit "$status"
}
trap stop_desktops EXIT
desktop_folder=$(mktemp -d)

skip() {
    echo "SKIP: $*"
    exit 77
}

# A bare X server of $1 (WIDTHxHEIGHT) with no window manager, which keeps
# its resources when its last client leaves; sets DISPLAY.
start_bare_x() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -noreset -screen 0 "${1}x24" -nolisten tcp 3>"$fd_file" 2>/dev/null &
    for _ in $(seq 100); do [[ -s "$fd_file" ]] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}

# A folder of its own for compositor $1: runtime, configuration, data and
# cache under it, and a session bus (whose address goes to $1/bus).
desktop_home() {
    local home="$desktop_folder/$1"
    mkdir -p "$home/runtime" "$home/config/glib-2.0/settings" "$home/data" "$home/cache"
    chmod 700 "$home/runtime"
    dbus-daemon --session --fork --print-address=1 >"$home/bus"
    echo "$home"
}

# Runs command $2... in the folder of compositor $1, its output in $ARTIFACTS/$1.log.
run_in_desktop_home() {
    local home="$desktop_folder/$1"
    shift
    env DBUS_SESSION_BUS_ADDRESS="$(cat "$home/bus")" XDG_RUNTIME_DIR="$home/runtime" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$@"
}

# Waits for the compositor's Wayland socket and for its screen in the X
# server, the top-level X window whose name starts with $1; sets OUTPUT_*.
wait_for_output() {
    local name=$1 log=$2 id info
    for _ in $(seq 200); do
        [[ -S "$WAYLAND_RUNTIME/$WAYLAND_SOCKET" ]] &&
            id=$(xwininfo -root -children 2>/dev/null | awk -v name="$name" 'index($0, "\"" name) { print $1; exit }') &&
            [[ -n "$id" ]] && break
        sleep 0.1
    done
    [[ -n "${id:-}" ]] || skip "$name did not start: $(tail -n 3 "$log")"
    info=$(xwininfo -id "$id")
    OUTPUT_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    OUTPUT_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    OUTPUT_W=$(awk '/Width:/ {print $2}' <<<"$info")
    OUTPUT_H=$(awk '/Height:/ {print $2}' <<<"$info")
    # A nested compositor draws a pointer that has never entered its screen
    # at the screen's corner, and none once it has left.
    xdotool mousemove $((OUTPUT_X + OUTPUT_W / 2)) $((OUTPUT_Y + OUTPUT_H / 2))
    sleep 0.3
    park_pointer
    # A compositor draws its first frame a moment after its window appears;
    # one that draws a background ($3) has drawn when its screen is no
    # longer black.
    sleep 1
    [[ -n "${3:-}" ]] || return 0
    for _ in $(seq 100); do
        [[ $(import -window root -crop 1x1+$((OUTPUT_X + OUTPUT_W / 2))+$((OUTPUT_Y + OUTPUT_H / 2)) \
            -format '%[fx:int(255*maxima)]' info:) != 0 ]] && break
        sleep 0.1
    done
    sleep 0.5
}

# GNOME's compositor on Wayland, nested, on a screen of $1 (WIDTHxHEIGHT
# device pixels) at scale $2, fractional scales drawn as they are on GNOME.
# No Xwayland: the game runs natively.
start_mutter_wayland() {
    command -v mutter >/dev/null || skip "mutter is not installed"
    local home log="$ARTIFACTS/mutter-wayland.log"
    home=$(desktop_home mutter)
    printf '[org/gnome/mutter]\nexperimental-features=%s\n' "['scale-monitor-framebuffer']" \
        >"$home/config/glib-2.0/settings/keyfile"
    WAYLAND_RUNTIME="$home/runtime" WAYLAND_SOCKET=mutter-test
    run_in_desktop_home mutter env GSETTINGS_BACKEND=keyfile MUTTER_DEBUG_DUMMY_MODE_SPECS="$1" \
        MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$2" mutter --nested --no-x11 --wayland-display "$WAYLAND_SOCKET" \
        >"$log" 2>&1 &
    wait_for_output 'mutter"' "$log" background
    OUTPUT_SCALE=1
}

# KDE's compositor on Wayland, nested, on a screen of $1 (WIDTHxHEIGHT device
# pixels) at scale $2. No Xwayland. The installed kwin_wayland carries file
# capabilities, which a container may refuse to run: a plain copy of it runs
# (under the same name, which its platform plugin insists on). kwin 5 takes
# the scale from its command line; kwin 6 only from the screen settings it
# keeps, as the display settings save them, here for its one nested screen.
start_kwin_wayland() {
    command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed"
    local home log="$ARTIFACTS/kwin-wayland.log" width=${1%x*} height=${1#*x}
    home=$(desktop_home kwin)
    mkdir -p "$home/bin"
    cat >"$home/config/kwinoutputconfig.json" <<JSON
[
    {"name": "outputs", "data": [{"connectorName": "X11-0", "scale": $2}]},
    {"name": "setups", "data": [{"lidClosed": false, "outputs": [
        {"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
JSON
    cp "$(command -v kwin_wayland)" "$home/bin/kwin_wayland"
    WAYLAND_RUNTIME="$home/runtime" WAYLAND_SOCKET=kwin-test
    run_in_desktop_home kwin "$home/bin/kwin_wayland" --x11-display "$DISPLAY" \
        --width "$(awk -v d="$width" -v s="$2" 'BEGIN { printf "%d", d / s + 0.5 }')" \
        --height "$(awk -v d="$height" -v s="$2" 'BEGIN { printf "%d", d / s + 0.5 }')" \
        --scale "$2" --socket "$WAYLAND_SOCKET" >"$log" 2>&1 &
    wait_for_output 'KDE Wayland Compositor' "$log"
    OUTPUT_SCALE=$2
}

# Waits until the X server has a window manager that has announced itself.
wait_for_window_manager() {
    for _ in $(seq 200); do
        [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *window* ]] && return 0
        sleep 0.1
    done
    skip "$1 did not start managing windows: $(tail -n 3 "$2")"
}

# KDE's window manager on the X server, compositing in software.
start_kwin_x11() {
    command -v kwin_x11 >/dev/null || skip "kwin_x11 is not installed"
    local log="$ARTIFACTS/kwin-x11.log"
    desktop_home kwin-x11 >/dev/null
    run_in_desktop_home kwin-x11 env KWIN_COMPOSE=O2 kwin_x11 --replace >"$log" 2>&1 &
    wait_for_window_manager kwin_x11 "$log"
    sleep 1
}

# GNOME's window manager on the X server.
start_mutter_x11() {
    command -v mutter >/dev/null || skip "mutter is not installed"
    local log="$ARTIFACTS/mutter-x11.log"
    desktop_home mutter-x11 >/dev/null
    run_in_desktop_home mutter-x11 env GSETTINGS_BACKEND=memory mutter --x11 --replace >"$log" 2>&1 &
    wait_for_window_manager mutter "$log"
    sleep 1
}

# Text scaling as GNOME on X11 sets it: Xft.dpi in the server's resources.
set_xft_dpi() {
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"
}

# Starts the game natively on the Wayland compositor started last, its
# protocol log in $ARTIFACTS/$1; sets game.
launch_on_wayland() {
    env -u QT_QPA_PLATFORM -u DISPLAY -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$WAYLAND_RUNTIME" \
        WAYLAND_DISPLAY="$WAYLAND_SOCKET" WAYLAND_DEBUG=client "$GAME" 2>"$ARTIFACTS/$1" &
    game=$!
}

# Photographs the compositor's screen into $ARTIFACTS/$1 and prints its path.
screenshot_output() {
    local file="$ARTIFACTS/$1"
    import -window root -crop "${OUTPUT_W}x${OUTPUT_H}+${OUTPUT_X}+${OUTPUT_Y}" +repage "$file"
    echo "$file"
}

# Box "width height +left +top" $1 of a picture given a black border of one
# pixel (so that what is trimmed is always black), in the picture's own pixels.
unframed() {
    local w h x y
    read -r w h x y <<<"${1//+/}"
    echo "$w $h $((x - 1)) $((y - 1))"
}

# The box "width height left top" of the pixels in which PNG $2 differs from
# PNG $1 (the empty desktop), in its pixels.
changed_box() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 3% 2>/dev/null \
        -bordercolor black -border 1 -trim -format "%w %h %X %Y" info:)
    # Nothing changed: all of it was trimmed, down to one pixel.
    if [[ $box == "1 1 "* ]]; then echo "0 0 0 0"; else unframed "$box"; fi
}

# The box "width height left top" of the pixels of colour $2 (within 2 %) in PNG $1.
colour_box() {
    local box
    box=$(convert "$1" -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" \
        -bordercolor black -border 1 -trim -format "%w %h %X %Y" info:)
    unframed "$box"
}

# How many pixels of PNG $1 within box "width height left top" $2 are colour $3 (within 4 %).
count_in_box() {
    local w h x y
    read -r w h x y <<<"$2"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -fuzz 4% -fill black +opaque "$3" -fill white -opaque "$3" \
        -format "%[fx:int(mean*w*h)]" info:
}

# A real left click at point ($1, $2) of the compositor's screen, in its X
# pixels. The pointer comes in from outside the screen first, which nested
# compositors need to take it; it leaves the screen afterwards.
click_output() {
    park_pointer
    xdotool mousemove $((OUTPUT_X + $1 + 1)) $((OUTPUT_Y + $2))
    sleep 0.3
    xdotool mousemove $((OUTPUT_X + $1)) $((OUTPUT_Y + $2))
    sleep 0.3
    xdotool click 1
    sleep 0.2
    park_pointer
}

# Moves the pointer out of the compositor's screen, where a nested
# compositor draws it into its screen (and so into screenshots).
park_pointer() {
    xdotool mousemove $((OUTPUT_X + OUTPUT_W + 20)) $((OUTPUT_Y + OUTPUT_H + 20))
    sleep 0.3
}

# The last size the game gave its Wayland window (xdg_surface window
# geometry, frame of its own included), "width height", from protocol log $1.
wayland_window_size() {
    sed -nE 's/.*xdg_surface[@#][0-9]+\.set_window_geometry\(-?[0-9]+, -?[0-9]+, ([0-9]+), ([0-9]+)\).*/\1 \2/p' "$1" |
        tail -n1
}

# Sets OUTER_X, OUTER_Y, OUTER_W, OUTER_H: X window $1 with its frame, in
# device pixels.
outer_geometry() {
    client_geometry "$1"
    local left right top bottom
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //')"
    OUTER_X=$((CLIENT_X - left)) OUTER_Y=$((CLIENT_Y - top))
    OUTER_W=$((CLIENT_W + left + right)) OUTER_H=$((CLIENT_H + top + bottom))
}
