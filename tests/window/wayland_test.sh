#!/usr/bin/env bash
# The game on a real Wayland compositor, weston nested in the private X
# server: with Wayland offered and no platform asked for, it runs natively
# (its window is a Wayland toplevel, not an X window), shows its title screen,
# and the failure box of HIGHSCORES without a score file is a toplevel whose
# parent is the game's. Skipped, with the reason, where weston cannot start.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
skip() {
    echo "SKIP: $*"
    exit 77
}
command -v weston >/dev/null || skip "weston is not installed"
start_x 1280x1024

runtime=$(mktemp -d)
mkdir -p "$SCORE_DIR"
save="$SCORE_DIR/save.txt"
kept=$(mktemp)
had_save=no
[[ -e "$save" ]] && had_save=yes && cp "$save" "$kept"
restore() {
    stop_session
    [[ $had_save == yes ]] && cp "$kept" "$save"
    rm -rf "$runtime" "$kept"
}
trap restore EXIT

socket=flurrybash-test
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --width=1024 --height=800 --socket=$socket \
    --idle-time=0 >"$ARTIFACTS/weston.log" 2>&1 &
session_pids+=($!)
for _ in $(seq 100); do [[ -S "$runtime/$socket" ]] && break; sleep 0.1; done
[[ -S "$runtime/$socket" ]] || skip "weston did not start: $(tail -n 3 "$ARTIFACTS/weston.log")"
sleep 1

protocol="$ARTIFACTS/wayland-client.log"
env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket \
    WAYLAND_DEBUG=client "$GAME" 2>"$protocol" &
game=$!
session_pids+=("$game")

# The id of the game's toplevel: the one titled with the window's caption.
# libwayland writes an object as xdg_toplevel@20 up to 1.22 and as
# xdg_toplevel#20 since 1.23.
toplevel=
for _ in $(seq 200); do
    toplevel=$(sed -nE 's/.*xdg_toplevel[@#]([0-9]+)\.set_title\("Frostvale : Flurrybash"\).*/\1/p' "$protocol" | head -n1)
    [[ -n "$toplevel" ]] && break
    sleep 0.1
done
[[ -n "$toplevel" ]] || fail "the game made no Wayland toplevel: $(grep -m3 -i 'xcb\|platform' "$protocol")"
xdotool search --name "^Frostvale : Flurrybash\$" >/dev/null 2>&1 && fail "the game opened an X window too"
echo "the game's toplevel is xdg_toplevel@$toplevel"

sleep 1.5
shot="$ARTIFACTS/wayland-title-screen.png"
import -window root "$shot"
# The client area begins where the window colour, the sky, does.
box=$(convert "$shot" -fill black +opaque "rgb(130,208,221)" -fill white -opaque "rgb(130,208,221)" \
    -trim -format "%w %h %X %Y" info:)
read -r width height left top <<<"$box"
left=${left#+} top=${top#+}
((width >= 620 && width <= 642 && height >= 150)) ||
    fail "no game window in weston's output: the window colour spans ${width}x${height}"
white=$(convert "$shot" -crop 280x50+$((left + 56))+$((top + 24)) +repage -fill black +opaque white \
    -fill white -opaque white -format "%[fx:int(mean*w*h)]" info:)
((white > 500)) || fail "the title FLURRYBASH shows only $white white pixels"
cyan=$(convert "$shot" -crop 100x40+$((left + 56))+$((top + 456)) +repage -fill black +opaque "rgb(113,255,255)" \
    -fill white -opaque "rgb(113,255,255)" -format "%[fx:int(mean*w*h)]" info:)
((cyan > 100)) || fail "START! shows only $cyan pixels of its colour"

# Without a score file HIGHSCORES fails with "File not found". Weston takes
# the pointer's arrival only when it comes in from outside its window.
rm -f "$save"
xdotool mousemove 2 2
sleep 0.3
xdotool mousemove $((left + 420)) $((top + 472))
sleep 0.3
xdotool click 1
parent=
for _ in $(seq 100); do
    parent=$(sed -nE 's/.*xdg_toplevel[@#]([0-9]+)\.set_parent\(xdg_toplevel[@#]([0-9]+)\).*/\1 \2/p' "$protocol" | head -n1)
    [[ -n "$parent" ]] && break
    sleep 0.1
done
[[ -n "$parent" ]] || fail "no box with a parent appeared after HIGHSCORES"
read -r box_toplevel box_parent <<<"$parent"
[[ $box_parent == "$toplevel" ]] || fail "the box's parent is xdg_toplevel@$box_parent, not the game's @$toplevel"
grep -Eq "xdg_toplevel[@#]$box_toplevel\.set_title\(\"flurrybash\"\)" "$protocol" ||
    fail "the box xdg_toplevel@$box_toplevel is not captioned with the application title flurrybash"
sleep 1
import -window root "$ARTIFACTS/wayland-failure-box.png"
echo "the failure box xdg_toplevel@$box_toplevel has the game's toplevel as its parent"
echo PASS
