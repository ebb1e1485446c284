#!/usr/bin/env bash
# The game on X11 under a desktop's own window manager ($1: kwin or mutter),
# on a 1366x768 screen: under KDE's kwin at 125 % (Plasma's QT_SCREEN_SCALE_FACTORS) the
# window opens where openbox and GNOME put it, the nearest place where it is
# whole; under GNOME's mutter with text scaled to 125 % (Xft.dpi 120) its
# outer size, frame included, is 640x560 window pixels; at 150 %, where the
# designed window cannot fit, the whole window is on the screen. Skipped,
# with the reason, where a window manager cannot start.
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/desktops.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
desktop=${1:?name the desktop: kwin or mutter}

# Starts the game with environment $1... and waits until its window has been
# framed and placed; sets game and window.
launch_settled() {
    # Once in a few dozen launches on a loaded machine, kwin never framed the
    # window: a second launch is made, saying so, and the tree of windows is
    # kept.
    local attempt
    for attempt in 1 2; do
        env "$@" "$GAME" &
        game=$!
        window=$(wait_for_window "Frostvale : Flurrybash" 30) && break
        echo "launch $attempt: no framed window" >&2
        xwininfo -root -tree >"$ARTIFACTS/$desktop-x11-unframed-tree-$attempt.txt" 2>&1 || true
        close_game
        ((attempt == 2)) && fail "no framed window after two launches"
    done
    # The window manager may move the window while it frames it; the game
    # checks its size and place again for a second after that. Settled: the
    # same outer geometry for three seconds (within 30), which a loaded
    # machine may take long to reach.
    local previous= now stable=0
    for _ in $(seq 60); do
        sleep 0.5
        outer_geometry "$window"
        now="$OUTER_W $OUTER_H $OUTER_X $OUTER_Y"
        if [[ $now == "$previous" ]]; then stable=$((stable + 1)); else stable=0; fi
        ((stable >= 6)) && break
        previous=$now
    done
}

close_game() {
    kill -KILL "$game"
    wait "$game" 2>/dev/null || true
}

# $1 within $3 of $2.
near() { (($1 - $2 <= $3 && $2 - $1 <= $3)); }

start_bare_x 1366x768
if [[ $desktop == mutter ]]; then
    start_mutter_x11
    set_xft_dpi 120
    launch_settled
    echo "mutter with Xft.dpi 120: ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y"
    import -window root "$ARTIFACTS/mutter-x11-1.25.png"
    near "$OUTER_W" 800 2 && near "$OUTER_H" 700 2 ||
        fail "under mutter with Xft.dpi 120 the window is ${OUTER_W}x${OUTER_H}, not 800x700"
    near "$OUTER_X" 256 2 && near "$OUTER_Y" 68 2 ||
        fail "under mutter with Xft.dpi 120 the window is at $OUTER_X,$OUTER_Y, not at 256,68"
    close_game
    echo PASS
    exit 0
fi
start_kwin_x11
launch_settled QT_SCREEN_SCALE_FACTORS=1.25
echo "kwin at 1.25: ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y"
import -window root "$ARTIFACTS/kwin-x11-1.25.png"
near "$OUTER_X" 256 2 && near "$OUTER_Y" 68 2 ||
    fail "under kwin at 1.25 the window is at $OUTER_X,$OUTER_Y, not at 256,68 where openbox puts it"
near "$OUTER_W" 800 2 && near "$OUTER_H" 700 2 || fail "under kwin at 1.25 the window is ${OUTER_W}x${OUTER_H}, not 800x700"
close_game

launch_settled QT_SCREEN_SCALE_FACTORS=1.5
echo "kwin at 1.5: ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y"
import -window root "$ARTIFACTS/kwin-x11-1.5.png"
((OUTER_X >= 0 && OUTER_Y >= 0 && OUTER_X + OUTER_W <= 1366 && OUTER_Y + OUTER_H <= 768)) ||
    fail "under kwin at 1.5 the window ${OUTER_W}x${OUTER_H} at $OUTER_X,$OUTER_Y is not whole on the screen"
((OUTER_H >= 760)) || fail "under kwin at 1.5 the window is only ${OUTER_W}x${OUTER_H}: not the largest that fits"
close_game
echo PASS
