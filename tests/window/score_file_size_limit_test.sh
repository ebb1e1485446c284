#!/usr/bin/env bash
# Under a file-size limit a few bytes above the size of save.txt, SAVE SCORE
# after a game shows a failure box instead of ending the program; the file
# stays byte for byte as it was, and the program goes on: SAVE SCORE fails
# the same way again and EXIT ends it with status 0.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
start_x

mkdir -p "$SCORE_DIR"
save="$SCORE_DIR/save.txt"
# 100 KiB, the limit below, less four bytes: part of the new line would fit.
{
    printf 'Bob   120\r\n%.0s' $(seq 9308)
    printf 'Cy   5\r\n'
} >"$save"
[[ $(stat -c %s "$save") == $((100 * 1024 - 4)) ]] || fail "save.txt is $(stat -c %s "$save") bytes"
copy=$(mktemp)
trap 'rm -f "$copy"; stop_session' EXIT
cp "$save" "$copy"

(ulimit -f 100 && exec "$GAME") &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
sleep 0.5

click_client 100 476   # START!
sleep 0.5
click_client 440 260   # the cp card; its game ends 50.7 s later
sleep 53
kill -0 "$game" || fail "the game ended during play"
screenshot_client "$window" size-limit-result-screen.png >/dev/null

click_client 150 135   # the name field
xdotool key ctrl+a
xdotool type --delay 50 "Ann"
sleep 0.3
for attempt in 1 2; do
    click_client 100 170   # SAVE SCORE
    box=$(wait_for_window "Flurrybash" 10) || fail "no failure box after SAVE SCORE (attempt $attempt)"
    screenshot_client "$box" size-limit-failure-box-$attempt.png >/dev/null
    kill -0 "$game" || fail "the program ended at SAVE SCORE (attempt $attempt)"
    cmp -s "$save" "$copy" || fail "save.txt changed (attempt $attempt)"
    xdotool windowactivate --sync "$box"
    xdotool key Return
    sleep 0.5
    client_geometry "$window"
done

click_client 260 476   # EXIT
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "EXIT gave exit status $EXIT_STATUS"
echo PASS
