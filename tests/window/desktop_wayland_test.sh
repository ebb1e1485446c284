#!/usr/bin/env bash
# The game native on a desktop's Wayland compositor ($1: mutter or kwin) on a
# laptop screen of 1366x768 at 150 %, too small for the designed window: the
# whole window, its title bar and the command row included, is on the
# screen, and START! and then a card, clicked with the real pointer through
# the compositor, start a game whose first hippie shows. Skipped, with the
# reason, where the compositor cannot start.
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/desktops.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
desktop=${1:?name the desktop: mutter or kwin}

start_bare_x 1600x1000
# GNOME offers no server-drawn frames: Qt draws the title bar inside the
# size the game gives its window. KDE draws it outside.
case $desktop in
    mutter) start_mutter_wayland 1366x768 1.5 && title_bar_outside=0 ;;
    kwin) start_kwin_wayland 1366x768 1.5 && title_bar_outside=1 ;;
    *) fail "no desktop $desktop" ;;
esac
echo "$desktop: screen ${OUTPUT_W}x${OUTPUT_H} X pixels at $OUTPUT_SCALE X pixels per logical pixel"
empty=$(screenshot_output "$desktop-empty.png")
logical() { awk -v v="$1" -v s="$OUTPUT_SCALE" 'BEGIN { printf "%d", v / s + 0.5 }'; }

protocol=$desktop-wayland-client.log
launch_on_wayland "$protocol"
# Settled: the same picture twice, half a second apart, with the window in
# it, and a second more for the game, which checks its size and place for a
# second after it is first shown.
shot= previous=
for _ in $(seq 120); do
    sleep 0.5
    shot=$(screenshot_output "$desktop-title-screen.png")
    if [[ -n "$previous" ]] && compare -metric AE "$previous" "$shot" null: >/dev/null 2>&1 &&
        [[ $(changed_box "$empty" "$shot") != "0 0 0 0" ]]; then
        break
    fi
    previous=$ARTIFACTS/$desktop-previous.png
    cp "$shot" "$previous"
done
sleep 1
shot=$(screenshot_output "$desktop-title-screen.png")
grep -q 'set_title("Frostvale : Flurrybash")' "$ARTIFACTS/$protocol" ||
    fail "the game made no Wayland toplevel: $(grep -m3 -i 'xcb\|platform\|error' "$ARTIFACTS/$protocol")"
# A compositor that shows its screen at 1x after all has not been set up as
# this test asks, and the screen is not the one this test is about.
told_scale=$(sed -nE 's/.*wl_output[#@][0-9]+\.scale\(([0-9]+)\).*/\1/p' "$ARTIFACTS/$protocol" | tail -n1)
((${told_scale:-1} > 1)) || skip "$desktop told the game a scale of ${told_scale:-1}, not 1.5"

# The window: what differs from the empty desktop. The client area: its sky,
# the window colour, which fills the top of the title screen.
read -r win_w win_h win_x win_y <<<"$(changed_box "$empty" "$shot")"
read -r sky_w sky_h sky_x sky_y <<<"$(colour_box "$shot" "rgb(130,208,221)")"
read -r geometry_w geometry_h <<<"$(wayland_window_size "$ARTIFACTS/$protocol")"
title_bar=$(logical $((sky_y - win_y)))
echo "$desktop: window ${win_w}x${win_h} at $win_x,$win_y, client from $sky_x,$sky_y, sized" \
    "${geometry_w}x${geometry_h} by the game, title bar $title_bar logical pixels"
((win_x >= 0 && win_y >= 0 && win_x + win_w <= OUTPUT_W && win_y + win_h <= OUTPUT_H)) ||
    fail "the window ${win_w}x${win_h} at $win_x,$win_y is not on the screen"
# Nothing of what the game drew is cut: all of it shows, with the title bar
# above it, drawn by the game (GNOME) or by the compositor (KDE).
((title_bar >= 20)) || fail "the title bar shows only $title_bar logical pixels"
whole_h=$((geometry_h + title_bar_outside * title_bar))
(($(logical "$win_w") >= geometry_w - 2 && $(logical "$win_h") >= whole_h - 2)) ||
    fail "only $(logical "$win_w")x$(logical "$win_h") of the ${geometry_w}x${whole_h} window shows"

# The command row: START! in its colour, low in the window. The design's
# 640 window pixels across span the client's width.
scale=$(awk -v w="$sky_w" 'BEGIN { print w / 640 }')
at() { awk -v s="$scale" -v o="$1" -v v="$2" 'BEGIN { printf "%d", o + v * s }'; }
commands="$(at 0 300) $(at 0 60) $(at "$sky_x" 0) $(at "$sky_y" 440)"
start_pixels=$(count_in_box "$shot" "$commands" "rgb(113,255,255)")
echo "$desktop: START! and EXIT show $start_pixels pixels of their colour"
((start_pixels > 200)) || fail "the command row shows only $start_pixels pixels of START! and EXIT"

# Qt's own title bar (GNOME) shows a maximise button left of the close
# button; pressing it leaves the window as it is.
if ((title_bar_outside == 0)); then
    click_output $((win_x + win_w - 40)) $((win_y + 15))
    sleep 1.5
    pressed=$(screenshot_output "$desktop-after-maximise.png")
    [[ $(changed_box "$empty" "$pressed") == "$win_w $win_h $win_x $win_y" ]] ||
        fail "maximise changed the window to $(changed_box "$empty" "$pressed")"
fi

click_output "$(at "$sky_x" 95)" "$(at "$sky_y" 470)"   # START!
sleep 1.5
select=$(screenshot_output "$desktop-player-select.png")
changed=$(compare -metric AE "$shot" "$select" null: 2>&1 || true)
((changed > 5000)) || fail "START! changed only $changed pixels"
click_output "$(at "$sky_x" 440)" "$(at "$sky_y" 260)"   # the cp card
# The first hippie of a cp game shows from 3.7 s to 5.5 s: the guitar hippie.
sleep 4.5
play=$(screenshot_output "$desktop-play.png")
skin=$(count_in_box "$play" "$win_w $win_h $win_x $win_y" "rgb(246,204,168)")
echo "$desktop: $skin pixels of hippie skin in play"
((skin > 150)) || fail "no hippie in play: $skin pixels of hippie skin"
grep -iE 'warning|critical' "$ARTIFACTS/$protocol" | grep -v '^\[' && fail "the game warned on standard error"
echo PASS
