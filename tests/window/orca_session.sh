# Sourced after x_session.sh, by the Orca test and the frugality benchmark: a
# blind player's desktop on the private X server. start_accessibility_bus
# gives it a session bus with an accessibility bus; start_orca starts the
# screen reader Orca on it, whose speech server writes every utterance with
# its time to the file $SPEECH instead of a sound card. Everything started
# here, or by what was started here, is ended when the script exits.

root=$(mktemp -d "${TMPDIR:-/tmp}/flurrybash-orca.XXXXXX")
export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_CACHE_HOME=$root/cache GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
SPEECH=$root/speech.txt
export SPEECH
: >"$SPEECH"

# Whatever this test started carries its private runtime folder in its
# environment, also what was started on its behalf (the speech server, the
# accessibility registry): that is how they are all found at the end.
stop_everything() {
    local pid pids=()
    if [[ -n "${orca:-}" ]] && kill -0 "$orca" 2>/dev/null; then xdotool key shift 2>/dev/null || true; fi
    for pid in /proc/[0-9]*; do
        pid=${pid#/proc/}
        [[ $pid == "$$" ]] && continue
        grep -qzF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "/proc/$pid/environ" 2>/dev/null && pids+=("$pid")
    done
    ((${#pids[@]})) && { kill -TERM "${pids[@]}" 2>/dev/null || true; }
    for _ in $(seq 50); do
        local alive=()
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
        ((${#alive[@]})) || break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    stop_session
    cp "$SPEECH" "$ARTIFACTS/orca-speech.txt" || true
    rm -rf "$root"
}
trap stop_everything EXIT

# A speech server of its own: a module that appends the time and the text of
# each utterance to a file, sound to libao's null driver.
echo "default_driver=null" >"$HOME/.libao"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
LogLevel 2
LogDir "$root"
AudioOutputMethod "libao"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
CONF
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s %s\\\\n' \\"\\\$(date +%s.%N)\\" \\'\$DATA\\' >> $SPEECH"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "en"
CONF

# A session bus of its own, with the accessibility bus on it.
start_accessibility_bus() {
    unset AT_SPI_BUS_ADDRESS
    address_file=$root/bus-address
    dbus-daemon --session --nofork --print-address >"$address_file" &
    session_pids+=($!)
    for _ in $(seq 100); do [[ -s "$address_file" ]] && break; sleep 0.1; done
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address_file")
    [[ -n "$DBUS_SESSION_BUS_ADDRESS" ]] || fail "the session bus gave no address"
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
    session_pids+=($!)
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true" && break
        sleep 0.1
    done
}

# Orca, once it has said it is on: as a player runs it, or, given a file
# ($1), writing its debug log there. The log describes the source of every
# event, which costs the game several calls an event.
start_orca() {
    local debug=() alone=()
    [[ -n ${1:-} ]] && debug=(--debug-file="$1")
    # Orca will not start while another of the same user runs anywhere on
    # the machine, which it looks for by name; with processes of its own
    # (root can give it them) it sees only its own.
    if unshare --pid --fork --mount-proc true 2>/dev/null; then
        alone=(unshare --pid --fork --kill-child --mount-proc)
    fi
    "${alone[@]}" orca "${debug[@]}" >"$root/orca.out" 2>&1 &
    orca=$!
    for _ in $(seq 300); do grep -q "Screen reader on" "$SPEECH" && break; sleep 0.1; done
    grep -q "Screen reader on" "$SPEECH" || fail "Orca did not start speaking within 30 s: $(cat "$root/orca.out")"
}
