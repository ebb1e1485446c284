#!/usr/bin/env bash
# A damaged picture stops start-up with the "Application Error" box; once it is
# closed the program ends with exit status 1.
source "$(dirname "$0")/x_session.sh"
start_x

copy=$(mktemp -d)
trap 'rm -rf "$copy"; stop_session' EXIT
cp "$GAME" "$copy/flurrybash"
cp -r "$(dirname "$GAME")/assets" "$copy/assets"
head -c 300 "$(dirname "$GAME")/assets/H1.bmp" >"$copy/assets/H1.bmp"

"$copy/flurrybash" &
game=$!
box=$(wait_for_window "Application Error")
xdotool windowactivate --sync "$box"
screenshot_client "$box" startup-failure.png >/dev/null
xdotool key Return
wait_for_exit "$game"
[[ $EXIT_STATUS == 1 ]] || fail "start-up failure gave exit status $EXIT_STATUS"
xdotool search --name "^Frostvale : Flurrybash$" >/dev/null 2>&1 && fail "the game window was shown"
echo PASS
