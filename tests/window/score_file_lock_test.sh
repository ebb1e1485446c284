#!/usr/bin/env bash
# Another program holds every lock anyone could take in the score folder: an
# exclusive flock and a POSIX read lock on save.txt, a flock on the folder,
# and, as a copy of the game stuck in the middle of a save would, the writers'
# lock save.lock. HIGHSCORES waits for none of them: the table shows within
# a second and no failure box comes. The file stays as it was, and EXIT then
# ends the program with status 0.
source "$(dirname "$0")/x_session.sh"
: "${SCORE_DIR:?set SCORE_DIR to the folder the game keeps save.txt in}"
start_x

mkdir -p "$SCORE_DIR"
save="$SCORE_DIR/save.txt"
lock="$SCORE_DIR/save.lock"
printf 'Bob   120\r\nAnn   700\r\n' >"$save"
: >"$lock"
copy=$(mktemp)
trap 'rm -f "$copy"; stop_session' EXIT
cp "$save" "$copy"

# Each lock belongs to the open file on descriptor 9, which the sleep keeps.
(flock --exclusive 9 && exec sleep 120) 9<"$save" &
session_pids+=("$!")
(flock --exclusive 9 && exec sleep 120) 9<"$SCORE_DIR" &
session_pids+=("$!")
(flock --exclusive 9 && exec sleep 120) 9<"$lock" &
session_pids+=("$!")
python3 -c '
import fcntl, sys, time
with open(sys.argv[1], "rb") as held:
    fcntl.lockf(held, fcntl.LOCK_SH | fcntl.LOCK_NB)
    print("held", flush=True)
    time.sleep(120)
' "$save" >"$ARTIFACTS/posix-lock.txt" &
session_pids+=("$!")
all_held() {
    local held
    for held in "$save" "$lock" "$SCORE_DIR"; do
        ! flock --nonblock --shared "$held" true || return 1
    done
    grep -q held "$ARTIFACTS/posix-lock.txt"
}
for _ in $(seq 50); do all_held && break; sleep 0.1; done
for held in "$save" "$lock" "$SCORE_DIR"; do
    flock --nonblock --shared "$held" true && fail "the other program never took the lock on $held"
done
grep -q held "$ARTIFACTS/posix-lock.txt" || fail "the other program never took the POSIX read lock"

"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
client_geometry "$window"
sleep 0.5

click_client 400 470   # HIGHSCORES
sleep 1
xdotool search --onlyvisible --name '^Flurrybash$' >/dev/null 2>&1 && {
    screenshot_client "$window" lock-failure-box.png >/dev/null
    fail "a failure box came while others held locks"
}
screenshot_client "$window" table-while-locks-are-held.png >/dev/null
click_client 150 100   # into the list box
xdotool key ctrl+a ctrl+c
sleep 0.5
shown=$(xclip -selection clipboard -o | head -n 2)
expected=$(printf 'Ann    -  700\nBob    -  120')
[[ "$shown" == "$expected" ]] || fail "the list box shows [$shown], expected [$expected]"

client_geometry "$window"
click_client 260 476   # EXIT
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "EXIT gave exit status $EXIT_STATUS"
cmp -s "$save" "$copy" || fail "save.txt changed"
echo PASS
