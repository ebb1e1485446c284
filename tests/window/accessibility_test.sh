#!/usr/bin/env bash
# The real program read and played through the accessibility bus, as a screen
# reader or a desktop test tool would: a private session bus, the
# accessibility bus launcher on it, and Qt told to speak to it.
source "$(dirname "$0")/x_session.sh"
start_x

# Qt 6.4 never registers when given the accessibility bus's address directly;
# it finds the bus through the session bus.
unset AT_SPI_BUS_ADDRESS
address_file=$(mktemp)
dbus-daemon --session --nofork --print-address >"$address_file" &
session_pids+=($!)
for _ in $(seq 100); do [[ -s "$address_file" ]] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address_file")
rm -f "$address_file"
[[ -n "$DBUS_SESSION_BUS_ADDRESS" ]] || fail "the session bus gave no address"
export DBUS_SESSION_BUS_ADDRESS

/usr/libexec/at-spi-bus-launcher --launch-immediately &
session_pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$GAME" &
game=$!
session_pids+=($game)
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"

CLIENT_X=$CLIENT_X CLIENT_Y=$CLIENT_Y /usr/bin/python3 "$(dirname "$0")/read_and_play.py" ||
    fail "reading and playing through the accessibility bus"
screenshot_client "$window" accessible-hit.png >/dev/null

# The game under way finishes first (about 50 s from the card), then the
# program ends normally with its accessible objects still registered.
kill -TERM "$game"
wait_for_exit "$game" 90
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after SIGTERM"
echo PASS
