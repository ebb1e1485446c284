#!/usr/bin/env bash
# Plays a whole game with real clicks, each hippie hit well inside its show
# time by the game's fixed schedule and spot sequence, then saves the score
# under a typed name and reads the line back from the score file.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
start_x

mkdir -p "$SCORE_DIR"
: >"$SCORE_DIR/save.txt"

"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
sleep 0.5

sleep_until() {
    local wait=$(($1 - $(now_ms)))
    ((wait > 0)) && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
    return 0
}

# Spots of the first game after start, and the centre of each spot's hit zone.
spots=(0 0 2 0 0 2 0 0 1 1  0 1 0 2 0 0 2 1 2 0  2 2 2 0 0 0 1 0 2 0)
zone_x=(108 88 376)
zone_y=(436 225 352)

click_client 100 476   # START!
sleep 0.5
click_client 440 260   # the cp card
start=$(now_ms)

# cp: hippies of round 1 from 3700 ms every 2000, round 2 from 26800 every
# 1100, round 3 from 40900 every 1000; the game ends at 50700.
for i in $(seq 0 29); do
    round=$((i / 10))
    k=$((i % 10))
    case $round in
        0) show=$((3700 + 2000 * k)) ;;
        1) show=$((26800 + 1100 * k)) ;;
        2) show=$((40900 + 1000 * k)) ;;
    esac
    sleep_until $((start + show + 400))
    spot=${spots[$i]}
    click_client "${zone_x[$spot]}" "${zone_y[$spot]}"
    ((i == 4)) && screenshot_client "$window" play.png >/dev/null
done

sleep_until $((start + 50700 + 1500))
shot=$(screenshot_client "$window" result-screen.png)
kill -0 "$game" || fail "the game ended during play"
# The cp2 figure stands at (360, 244); SAVE SCORE and the score line are white.
figure=$(convert "$shot" -crop 225x281+360+244 +repage -format "%k" info:)
((figure > 50)) || fail "no result figure: only $figure colours at its place"
white=$(convert "$shot" -crop 190x40+56+152 +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:int(mean*w*h)]" info:)
((white > 300)) || fail "SAVE SCORE shows only $white white pixels"

click_client 150 135   # the name field
xdotool key ctrl+a
xdotool type --delay 50 "Ann"
sleep 0.3
click_client 100 170   # SAVE SCORE
sleep 1
screenshot_client "$window" saved-score.png >/dev/null

saved=$(od -An -c "$SCORE_DIR/save.txt" | tr -s ' ')
expected=$(printf 'Ann   700\r\n' | od -An -c | tr -s ' ')
[[ "$saved" == "$expected" ]] || fail "save.txt holds [$saved], expected [$expected]"

xdotool key alt+F4
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo PASS
