#!/usr/bin/env bash
# The game played with keys alone while the screen reader Orca runs, as on a
# blind player's desktop: Orca starts first, on a private X server with its
# own session bus, accessibility bus and speech server, in a private home.
# orca_play.py reads what Orca says, answers with keys and checks what was
# said.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"

source "$(dirname "$0")/orca_session.sh"
start_x
start_accessibility_bus
start_orca "$root/orca-debug.txt"

mkdir -p "$SCORE_DIR"
printf 'Bob   300\r\n' >"$SCORE_DIR/save.txt"
"$GAME" >"$root/game.out" 2>&1 &
game=$!
session_pids+=($game)
WINDOW=$(wait_for_window "Frostvale : Flurrybash")
export WINDOW X_SESSION="$(dirname "$0")/x_session.sh"

/usr/bin/python3 "$(dirname "$0")/orca_play.py" || {
    cp "$root/orca-debug.txt" "$ARTIFACTS/orca-debug.txt" 2>/dev/null
    fail "playing with Orca; what it said is in $ARTIFACTS/orca-speech.txt"
}

saved=$(od -An -c "$SCORE_DIR/save.txt" | tr -s ' ')
expected=$(printf 'Bob   300\r\nAnn   120\r\n' | od -An -c | tr -s ' ')
[[ "$saved" == "$expected" ]] || fail "save.txt holds [$saved], expected Bob's line and one more [$expected]"

kill -TERM "$game"
wait_for_exit "$game" 30
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after SIGTERM: $(cat "$root/game.out")"
echo PASS
