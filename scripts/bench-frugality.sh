#!/usr/bin/env bash
# How much the real program costs while it shows a screen and while it plays:
# processor share and wake-ups per second (voluntary context switches of all
# its threads) on the idle title screen, during a whole game without hits and
# on the result screen after it, and how long that game lasted on the real
# clock. Each is measured on three desktops, each under its own Xvfb and
# openbox: one with no session bus, one with an accessibility bus and no
# reader on it, and one with the screen reader Orca attached as a player runs
# it (no debug log), where a monitor on the accessibility bus also counts the
# events the game sends during its game and the calls made to it, per hippie,
# by kind. With RUNS above one, every desktop is measured that many times and
# the medians follow. Not a test, a measurement.
#
#   scripts/bench-frugality.sh [PROGRAM] [cp|rc]
#
# PROGRAM defaults to build/test/flurrybash; the character to cp. DESKTOPS
# names the desktops to measure (none bus orca). Orca runs under the
# machine's Orca lock, /tmp/flurrybash-orca.lock.
set -euo pipefail
cd "$(dirname "$0")/.."
export GAME=$(realpath "${1:-build/test/flurrybash}")
export character=${2:-cp}
export ARTIFACTS=${ARTIFACTS:-$(mktemp -d)}
export idle_seconds=${IDLE_SECONDS:-10}
runs=${RUNS:-1}
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One desktop ($1: none, bus or orca), measured once; prints its rows as
# "desktop|moment|seconds|CPU %|wake-ups a second".
measure_desktop() (
    desktop=$1
    source tests/window/x_session.sh
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    if [[ $desktop != none ]]; then source tests/window/orca_session.sh; fi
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
        awk -v d="$desktop" -v n="$name" -v ms="$ms" -v t="$ticks" -v w="$wakeups" -v hz="$clock_ticks" 'BEGIN {
            s = ms / 1000
            printf "%s|%s|%.1f|%.2f|%.1f\n", d, n, s, 100 * t / hz / s, w / s }'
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
    case $desktop in
    bus) start_accessibility_bus ;;
    orca) start_accessibility_bus; start_orca ;;
    esac
    "$GAME" >/dev/null 2>&1 &
    game=$!
    session_pids+=($game)
    window=$(wait_for_window "Frostvale : Flurrybash")
    client_geometry "$window"
    sleep 2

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
    calls=$ARTIFACTS/bench-accessibility-calls.txt
    if [[ $desktop == orca ]]; then
        a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)
        dbus-monitor --address "${a11y_bus// /}" "type='method_call'" "type='signal'" >"$calls" 2>/dev/null &
        monitor=$!
    fi

    scheduled=$([[ $character == cp ]] && echo 50700 || echo 49700)
    # The last hippie's show is a wait in which nothing changes on screen, so the
    # program sleeps through it; the wake-up that ends that quiet spell is the end
    # of the game, when the result screen is put up. After it the program falls
    # quiet, unless the name field there has the keys (a reader is listening)
    # and blinks its caret: then the game is measured up to its end by the
    # schedule.
    last_change=$clicked last_wakeups=$WAKEUPS quiet_spell_end=$clicked length= by_schedule=
    while :; do
        sleep 0.002
        sample "$game"
        now=$(now_ms)
        if [[ -z $by_schedule ]] && ((now - clicked >= scheduled)); then
            by_schedule="$((now - clicked)) $((CPU_TICKS - game_ticks)) $((WAKEUPS - game_wakeups))"
        fi
        if ((WAKEUPS != last_wakeups)); then
            ((now - last_change < 500)) || quiet_spell_end=$now
            last_change=$now last_wakeups=$WAKEUPS
        elif ((now - clicked > scheduled - 5000 && now - last_change > 3000)); then
            length=$((quiet_spell_end - clicked))
            break
        fi
        ((now - clicked < scheduled + 10000)) || break
    done
    if [[ -n $length ]]; then
        report "no-hit $character game" "$length" $((CPU_TICKS - game_ticks)) $((WAKEUPS - game_wakeups))
    else
        report "no-hit $character game" $by_schedule
    fi
    if [[ $desktop == orca ]]; then
        kill "$monitor"
        # Thirty hippies in a game; the events the game sent, and the calls
        # Orca made of anyone during it, by interface and member, most asked
        # first.
        awk '/^signal/ { name = ""; if (/interface=org.a11y.atspi.Event.(Object|Focus|Window);/) ++events; next }
             /^method call/ {
                 match($0, /interface=[^;]*/); iface = substr($0, RSTART + 10, RLENGTH - 10)
                 match($0, /member=.*/); member = substr($0, RSTART + 7)
                 name = iface "." member; args = 0; ++all
                 if (name != "org.freedesktop.DBus.Properties.Get") ++n[name]
                 next }
             name == "org.freedesktop.DBus.Properties.Get" && /^ *string/ && ++args == 2 {
                 gsub(/"/, "", $2); ++n["Properties.Get " $2] }
             END { printf "accessibility events from the game: %d, %.1f per hippie\n", events, events / 30 >"/dev/stderr"
                   printf "accessibility calls in the game: %d, %.1f per hippie\n", all, all / 30 >"/dev/stderr"
                   for (m in n) printf "  %7.1f per hippie  %s\n", n[m] / 30, m }' "$calls" | sort -k1,1nr >&2
    fi

    measure_idle "result screen"
    screenshot_client "$window" bench-result-screen.png >/dev/null 2>&1
    if [[ -n $length ]]; then
        echo >&2 "$desktop: no-hit $character game: $length ms on the real clock (by the schedule: $scheduled ms)"
    else
        echo >&2 "$desktop: no-hit $character game: the program did not fall quiet after it; measured over the schedule's $scheduled ms"
    fi
    kill "$game"
)

for ((run = 1; run <= runs; ++run)); do
    for desktop in ${DESKTOPS:-none bus orca}; do
        if [[ $desktop == orca ]]; then
            flock /tmp/flurrybash-orca.lock bash -c "$(declare -f measure_desktop); measure_desktop orca"
        else
            measure_desktop "$desktop"
        fi | grep '^[a-z]*|' >>"$results"
    done
done

printf '%-6s %-22s %8s %8s %12s   (%s run(s), medians)\n' desktop moment length CPU wake-ups/s "$runs"
sort -t'|' -k1,1 -k2,2 -s "$results" | awk -F'|' '
    function median(list, count,   sorted, i, j, t) {
        split(list, sorted, " ")
        for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j)
            if (sorted[j] + 0 < sorted[i] + 0) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    function flush() {
        if (key != "") printf "%-6s %-22s %6.1f s %6.2f %% %12.1f\n", d, m, median(s, c), median(cpu, c), median(w, c)
    }
    $1 "|" $2 != key { flush(); key = $1 "|" $2; d = $1; m = $2; s = cpu = w = ""; c = 0 }
    { s = s " " $3; cpu = cpu " " $4; w = w " " $5; ++c }
    END { flush() }'
