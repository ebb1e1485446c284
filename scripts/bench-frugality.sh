#!/usr/bin/env bash
# How much the real program costs while it shows a screen and while it plays:
# processor share and wake-ups per second (voluntary context switches of all
# its threads) on the idle title screen, during a whole game without hits and
# on the result screen after it, and how long that game lasted on the real
# clock. Runs under its own Xvfb and openbox; not a test, a measurement.
#
#   scripts/bench-frugality.sh [PROGRAM] [cp|rc]
#
# PROGRAM defaults to build/test/flurrybash; the character to cp.
set -euo pipefail
cd "$(dirname "$0")/.."
export GAME=$(realpath "${1:-build/test/flurrybash}")
character=${2:-cp}
export ARTIFACTS=${ARTIFACTS:-$(mktemp -d)}
idle_seconds=${IDLE_SECONDS:-10}
source tests/window/x_session.sh

clock_ticks=$(getconf CLK_TCK)

# Sets CPU_TICKS and WAKEUPS for process $1 without starting a process, so
# that polling it stays cheap and exact.
sample() {
    local stat key value file
    read -r -a stat <"/proc/$1/stat"
    CPU_TICKS=$((stat[13] + stat[14]))
    WAKEUPS=0
    for file in /proc/"$1"/task/*/status; do
        while read -r key value; do
            if [[ $key == voluntary_ctxt_switches: ]]; then WAKEUPS=$((WAKEUPS + value)); fi
        done <"$file"
    done
}

report() {
    local name=$1 ms=$2 ticks=$3 wakeups=$4
    awk -v n="$name" -v ms="$ms" -v t="$ticks" -v w="$wakeups" -v hz="$clock_ticks" 'BEGIN {
        s = ms / 1000
        printf "%-22s %8.1f s %8.1f %% %10.1f\n", n, s, 100 * t / hz / s, w / s }'
}

measure_idle() {
    local name=$1 start_ms start_ticks start_wakeups
    sample "$game"
    start_ms=$(now_ms) start_ticks=$CPU_TICKS start_wakeups=$WAKEUPS
    sleep "$idle_seconds"
    sample "$game"
    report "$name" $(($(now_ms) - start_ms)) $((CPU_TICKS - start_ticks)) $((WAKEUPS - start_wakeups))
}

start_x
"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
sleep 2

printf '%-22s %10s %10s %12s\n' moment length CPU wake-ups/s
measure_idle "title screen"

click_client 100 476   # START!
sleep 1
if [[ $character == cp ]]; then card_x=440; else card_x=200; fi
xdotool mousemove $((CLIENT_X + card_x)) $((CLIENT_Y + 260))
sleep 1
# The game begins when the release of the button reaches it, which its first
# wake-up after the release shows, sooner than xdotool could tell.
xdotool mousedown 1
sleep 0.5
sample "$game"
before_release=$WAKEUPS
xdotool mouseup 1 &
while sample "$game"; ((WAKEUPS == before_release)); do :; done
clicked=$(now_ms)
game_ticks=$CPU_TICKS game_wakeups=$WAKEUPS

scheduled=$([[ $character == cp ]] && echo 50700 || echo 49700)
# The last hippie's show is a wait in which nothing changes on screen, so the
# program sleeps through it; the wake-up that ends that quiet spell is the end
# of the game, when the result screen is put up. After it the program falls
# quiet for good. A program that never falls quiet is measured over all the
# time waited for it.
last_change=$clicked last_wakeups=$WAKEUPS quiet_spell_end=$clicked length=
while :; do
    sleep 0.002
    sample "$game"
    now=$(now_ms)
    if ((WAKEUPS != last_wakeups)); then
        ((now - last_change < 500)) || quiet_spell_end=$now
        last_change=$now last_wakeups=$WAKEUPS
    elif ((now - clicked > scheduled - 5000 && now - last_change > 3000)); then
        length=$((quiet_spell_end - clicked))
        break
    fi
    ((now - clicked < scheduled + 10000)) || break
done
report "no-hit $character game" $((${length:-$((now - clicked))})) $((CPU_TICKS - game_ticks)) $((WAKEUPS - game_wakeups))

measure_idle "result screen"
screenshot_client "$window" bench-result-screen.png >/dev/null 2>&1
if [[ -n $length ]]; then
    echo "no-hit $character game: $length ms on the real clock (by the schedule: $scheduled ms)"
else
    echo "no-hit $character game: length not measured, the program never fell quiet (by the schedule: $scheduled ms)"
fi
kill "$game"
