#!/usr/bin/env bash
# Another program holds an exclusive lock on save.txt for longer than the game
# waits: HIGHSCORES gives up with its failure box within 3 s instead of
# freezing the window, the file stays as it was, and EXIT then ends the
# program with status 0.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
start_x

mkdir -p "$SCORE_DIR"
save="$SCORE_DIR/save.txt"
printf 'Bob   120\r\n' >"$save"
copy=$(mktemp)
trap 'rm -f "$copy"; stop_session' EXIT
cp "$save" "$copy"

# The lock belongs to the open file on descriptor 9, which the sleep keeps.
(flock --exclusive 9 && exec sleep 120) 9<"$save" &
holder=$!
session_pids+=("$holder")
for _ in $(seq 50); do flock --nonblock --shared "$save" true || break; sleep 0.1; done
flock --nonblock --shared "$save" true && fail "the other program never took the lock"

"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
sleep 0.5

clicked=$(now_ms)
click_client 400 470   # HIGHSCORES
box=$(wait_for_window "Flurrybash" 10)
took=$(($(now_ms) - clicked))
echo "failure box ${took} ms after the click"
screenshot_client "$box" lock-failure-box.png >/dev/null
# A box for any other cause, such as a missing file, would come at once.
((took >= 1500)) || fail "the box came after only ${took} ms, before the wait for the lock was over"
((took <= 3000)) || fail "the box came only after ${took} ms"
kill -0 "$holder" 2>/dev/null || fail "the other program let go of its lock early"

xdotool windowactivate --sync "$box"
xdotool key Return
sleep 0.5
client_geometry "$window"
click_client 260 476   # EXIT
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "EXIT after the failure gave exit status $EXIT_STATUS"
cmp -s "$save" "$copy" || fail "save.txt changed"
echo PASS
