#!/usr/bin/env bash
# The real program in a real window: it appears with its caption and size,
# shows the title screen, ignores command-line arguments, and ends with exit
# status 0 when the window manager closes it, on EXIT, and when SIGTERM arrives.
source "$(dirname "$0")/x_session.sh"
start_x

"$GAME" -platform offscreen -style windows &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
echo "client area ${CLIENT_W}x${CLIENT_H} at ${CLIENT_X},${CLIENT_Y}"
frame=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
IFS=', ' read -r left right top bottom <<<"$frame"
[[ $((CLIENT_W + left + right)) -eq 640 && $((CLIENT_H + top + bottom)) -eq 560 ]] ||
    fail "outer size is $((CLIENT_W + left + right))x$((CLIENT_H + top + bottom)), not 640x560"
[[ $((CLIENT_X - left)) -eq 205 && $((CLIENT_Y - top)) -eq 132 ]] ||
    fail "outer top-left is $((CLIENT_X - left)),$((CLIENT_Y - top)), not 205,132"

sleep 0.5
shot=$(screenshot_client "$window" title-screen.png)
[[ $(pixel "$shot" 300 534) == "130,208,221" ]] || fail "bare strip below the town is $(pixel "$shot" 300 534)"
[[ $(pixel "$shot" 635 100) == "130,208,221" ]] || fail "bare strip right of the sky is $(pixel "$shot" 635 100)"
white=$(convert "$shot" -crop 280x50+56+24 +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:int(mean*w*h)]" info:)
[[ $white -gt 500 ]] || fail "the title FLURRYBASH shows only $white white pixels"
cyan=$(convert "$shot" -crop 100x40+56+456 +repage -fill black +opaque "rgb(113,255,255)" \
    -fill white -opaque "rgb(113,255,255)" -format "%[fx:int(mean*w*h)]" info:)
[[ $cyan -gt 100 ]] || fail "START! shows only $cyan pixels of its colour"

xdotool windowactivate --sync "$window"
xdotool key alt+F4
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "closing the window gave exit status $EXIT_STATUS"

"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
click_client 260 476   # EXIT
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "EXIT gave exit status $EXIT_STATUS"

"$GAME" &
game=$!
wait_for_window "Frostvale : Flurrybash" >/dev/null
kill -TERM "$game"
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "SIGTERM gave exit status $EXIT_STATUS"
echo PASS
