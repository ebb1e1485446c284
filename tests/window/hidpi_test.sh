#!/usr/bin/env bash
# The real window on scaled screens: at 1x on a 1280x1024 screen it opens at
# its designed place; at 1.25x on a 1366x768 screen, where that place would
# put its commands below the screen's edge, it opens whole on the screen and
# START!, HIGHSCORES and EXIT work where they are; at 1.5x and 2x the player-select screen
# and play are photographed for the eye (hidpi-*.png).
source "$(dirname "$0")/x_session.sh"

# Sets OUTER_X, OUTER_Y, OUTER_W, OUTER_H: window $1 with its frame, in
# device pixels.
outer_geometry() {
    client_geometry "$1"
    local left right top bottom
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //')"
    OUTER_X=$((CLIENT_X - left)) OUTER_Y=$((CLIENT_Y - top))
    OUTER_W=$((CLIENT_W + left + right)) OUTER_H=$((CLIENT_H + top + bottom))
}

# A left click at window point ($2, $3), in window pixels, on a screen of scale $1.
click_scaled() {
    click_client "$(awk -v s="$1" -v v="$2" 'BEGIN { printf "%d", v * s }')" \
        "$(awk -v s="$1" -v v="$3" 'BEGIN { printf "%d", v * s }')"
}

# Pixels of PNG $1 within 2 % of colour $2.
count_colour() {
    convert "$1" -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" -format "%[fx:int(mean*w*h)]" info:
}

# Starts the game at scale $1 and sets game and window. Where no framed
# window comes, the tree of windows is kept for the reader.
launch() {
    if [[ $1 == 1 ]]; then "$GAME" & else QT_SCALE_FACTOR=$1 "$GAME" & fi
    game=$!
    if window=$(wait_for_window "Frostvale : Flurrybash"); then return 0; fi
    xwininfo -root -tree >"$ARTIFACTS/hidpi-unframed-tree.txt" 2>&1 || true
    fail "no framed window at ${1}x"
}

start_x 1280x1024
launch 1
outer_geometry "$window"
[[ $OUTER_X -eq 205 && $OUTER_Y -eq 132 ]] || fail "at 1x on 1280x1024 the window is at $OUTER_X,$OUTER_Y, not 205,132"
kill -TERM "$game"
wait_for_exit "$game"

start_x 1366x768
mkdir -p "$SCORE_DIR"
[[ -e "$SCORE_DIR/save.txt" ]] || : >"$SCORE_DIR/save.txt"
# Each command of the title screen, in a game of its own: START!, HIGHSCORES, EXIT.
for command in 100 380 260; do
    launch 1.25
    # The window manager may move the window while it frames it; the game
    # checks its place again for a second after that.
    sleep 2
    outer_geometry "$window"
    echo "at 1.25x on 1366x768: ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y"
    ((OUTER_X >= 0 && OUTER_Y >= 0 && OUTER_X + OUTER_W <= 1366 && OUTER_Y + OUTER_H <= 768)) ||
        fail "the window ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y is not whole on the 1366x768 screen"
    ((OUTER_W >= 795 && OUTER_H >= 695)) || fail "the window is ${OUTER_W}x${OUTER_H}, not scaled to 1.25"
    before=$(screenshot_client "$window" hidpi-1.25x-title.png)
    import -window root "$ARTIFACTS/hidpi-1.25x-1366x768.png"
    click_scaled 1.25 "$command" 476
    if ((command == 260)); then
        wait_for_exit "$game"
        [[ $EXIT_STATUS == 0 ]] || fail "EXIT at 1.25x gave exit status $EXIT_STATUS"
        continue
    fi
    sleep 1
    after=$(screenshot_client "$window" "hidpi-1.25x-after-$command.png")
    changed=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
    ((changed > 5000)) || fail "the command at x $command changed only $changed pixels"
    kill -KILL "$game"
    wait "$game" 2>/dev/null || true
done

start_x 1920x1200
for scale in 1.5 2; do
    launch "$scale"
    sleep 2
    client_geometry "$window"
    click_scaled $scale 100 476   # START!
    sleep 1
    screenshot_client "$window" "hidpi-$scale-player-select.png" >/dev/null
    click_scaled $scale 440 260   # the cp card
    # The first hippie of a cp game shows from 3.7 s to 5.5 s: the guitar hippie.
    sleep 4.5
    shot=$(screenshot_client "$window" "hidpi-$scale-play.png")
    skin=$(count_colour "$shot" "rgb(246,204,168)")
    ((skin > 300)) || fail "no hippie in play at ${scale}x: $skin pixels of hippie skin"
    # An end request lets the game play on to its end; nothing here needs that.
    kill -KILL "$game"
    wait "$game" 2>/dev/null || true
done
echo PASS
