#!/usr/bin/env bash
# Builds the Debian package from the source tree as it is (committed or not),
# checks the binary and source packages with lintian, installs it with
# apt-get, reads the installed score file's table through HIGHSCORES in the
# installed game's window, runs the package's own autopkgtest (a player
# outside games saves through the window while a stranger holds every lock
# they can take in the score folder), then removes and purges the
# package. The machine
# is left as it was found, even when the test fails: the package is purged and
# a score folder that was already there is put back.
#
# usage: package_test.sh SOURCE_DIR, as root, with VERSION the project version.
source_dir=${1:?usage: package_test.sh SOURCE_DIR}
: "${VERSION:?set VERSION to the project version}"
if [[ $(id -u) != 0 ]]; then
    echo "SKIP: installing and purging a package needs root"
    exit 77
fi
# dpkg's two-letter state of the package flurrybash, "un" when it knows none.
package_state() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' flurrybash 2>/dev/null) || true
    state=${state:0:2}
    echo "${state:-un}"
}
if [[ $(package_state) != un ]]; then
    echo "SKIP: a package flurrybash is already installed here, and this test would purge it"
    exit 77
fi

export GAME=/usr/games/flurrybash
source "$source_dir/tests/window/x_session.sh"
scores=/var/games/flurrybash
work=$(mktemp -d)
backup=
games_folder_was_there=no
[[ -d "$(dirname "$scores")" ]] && games_folder_was_there=yes
cleanup() {
    stop_session
    if [[ $(package_state) != un ]]; then
        dpkg -P flurrybash >/dev/null 2>&1 || echo "could not purge flurrybash" >&2
    fi
    if [[ -n "$backup" ]]; then
        rm -rf "$scores"
        mv "$backup" "$scores"
    fi
    [[ $games_folder_was_there == yes ]] || rmdir "$(dirname "$scores")" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [[ -e "$scores" ]]; then
    backup=$(mktemp -d "$(dirname "$scores")/.flurrybash-kept-by-package-test.XXXXXX")
    rmdir "$backup"
    mv "$scores" "$backup"
fi

bytes_of() { od -An -c "$1" | tr -s ' '; }
owner_and_mode() { stat -c '%U:%G %a' "$1"; }

echo "== building the package"
mkdir "$work/flurrybash"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -C "$work/flurrybash" -xf -
else
    tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$work/flurrybash" -xf -
fi
[[ -x "$work/flurrybash/debian/rules" ]] || fail "the copied source has no debian/rules"
(cd "$work" && dpkg-source -b flurrybash) >"$ARTIFACTS/source.log" 2>&1 || {
    cat "$ARTIFACTS/source.log" >&2
    fail "dpkg-source cannot build the source package"
}
(cd "$work/flurrybash" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck) \
    >"$ARTIFACTS/build.log" 2>&1 || {
    tail -n 60 "$ARTIFACTS/build.log" >&2
    fail "dpkg-buildpackage failed; the whole log is $ARTIFACTS/build.log"
}
deb=$work/flurrybash_${VERSION}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || fail "no $(basename "$deb") was built: $(ls "$work")"

echo "== lintian"
lintian --fail-on error,warning --info "$deb" "$work/flurrybash_${VERSION}.dsc" | tee "$ARTIFACTS/lintian.txt" ||
    fail "lintian finds errors or warnings in the packages"

echo "== what the package holds"
dpkg-deb -c "$deb" >"$work/contents.txt"
grep -E '^-rwxr-xr-x root/root .* \./usr/games/flurrybash$' "$work/contents.txt" >/dev/null ||
    fail "no plain executable /usr/games/flurrybash: $(grep games/flurrybash "$work/contents.txt")"
helper=/usr/libexec/flurrybash/save-score
grep -E "^-rwxr-sr-x root/games .* \.$helper\$" "$work/contents.txt" >/dev/null ||
    fail "no set-group-ID games helper $helper: $(grep save-score "$work/contents.txt")"
! grep -E '^[-d]..[sS]' "$work/contents.txt" || fail "the package holds set-user-ID files"
[[ $(grep -cE '^[-d].....[sS]' "$work/contents.txt") == 1 ]] || fail "set-group-ID files besides the helper"
! grep -F ' ./var/' "$work/contents.txt" || fail "the package ships files under /var, which dpkg would replace and delete"
grep -F ' ./usr/share/games/flurrybash/A2.jpg' "$work/contents.txt" >/dev/null ||
    fail "the pictures are not under /usr/share/games/flurrybash"
for drawing in A2@2x.jpg A2@3x.jpg H1@2x.png H1@3x.png; do
    grep -F " ./usr/share/games/flurrybash/$drawing" "$work/contents.txt" >/dev/null ||
        fail "the drawing $drawing for scaled screens is not beside the pictures"
done

echo "== installing"
apt-get install -y -qq "$deb" >"$ARTIFACTS/install.log" 2>&1 || {
    cat "$ARTIFACTS/install.log" >&2
    fail "apt-get install $deb failed"
}
[[ $(owner_and_mode "$scores/save.txt") == "root:games 664" ]] ||
    fail "the score file is $(owner_and_mode "$scores/save.txt"), not root:games 664"
[[ ! -s "$scores/save.txt" ]] || fail "the new score file is not empty"
[[ $(owner_and_mode "$scores/save.lock") == "root:games 660" ]] ||
    fail "the writers' lock is $(owner_and_mode "$scores/save.lock" 2>&1), not root:games 660"
[[ $(owner_and_mode "$scores") == "root:games 755" ]] ||
    fail "the score folder is $(owner_and_mode "$scores"), not root:games 755"
[[ $(owner_and_mode "$helper") == "root:games 2755" ]] ||
    fail "the save helper is $(owner_and_mode "$helper"), not root:games 2755"
[[ $(owner_and_mode /usr/games/flurrybash) == "root:root 755" ]] ||
    fail "the game is $(owner_and_mode /usr/games/flurrybash), not root:root 755"
ldd "$helper" >"$ARTIFACTS/helper-libraries.txt"
! grep -Ei 'qt|jpeg|not found' "$ARTIFACTS/helper-libraries.txt" ||
    fail "the save helper links more than it may: $(cat "$ARTIFACTS/helper-libraries.txt")"

echo "== the installed game shows the installed scores"
printf 'Bob   120\r\nAnn   700\r\n' >"$scores/save.txt"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/flurrybash.desktop)
start_x
# The search path a Debian login gives a player, which holds /usr/games.
PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games $exec_line &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
[[ $(readlink "/proc/$game/exe") == /usr/games/flurrybash ]] ||
    fail "the menu entry's command Exec=$exec_line started $(readlink "/proc/$game/exe")"
client_geometry "$window"
sleep 0.5
click_client 440 476   # HIGHSCORES
sleep 1
screenshot_client "$window" installed-high-scores.png >/dev/null
click_client 150 100   # into the list box
xdotool key ctrl+a ctrl+c
sleep 0.5
shown=$(xclip -selection clipboard -o | head -n 2)
expected=$(printf 'Ann    -  700\nBob    -  120')
[[ "$shown" == "$expected" ]] || fail "the list box shows [$shown], expected [$expected]"
xdotool windowactivate --sync "$window"
xdotool key alt+F4
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "the installed game ended with exit status $EXIT_STATUS"
stop_session

echo "== the package's own test: a player outside games saves"
# The same check Debian's CI would run on the installed package.
if ! autopkgtest "$deb" "$work/flurrybash" -- null >"$ARTIFACTS/autopkgtest.log" 2>&1; then
    tail -n 40 "$ARTIFACTS/autopkgtest.log" >&2
    fail "the package's autopkgtest failed; the whole log is $ARTIFACTS/autopkgtest.log"
fi
saved='Bob   120\r\nAnn   700\r\nPlaye   0\r\n'
[[ $(bytes_of "$scores/save.txt") == "$(printf "$saved" | od -An -c | tr -s ' ')" ]] ||
    fail "after the autopkgtest the score file holds [$(bytes_of "$scores/save.txt")]"

echo "== installing again keeps the scores and brings back a missing writers' lock"
chmod 0640 "$scores/save.txt"
rm "$scores/save.lock"
dpkg -i "$deb" >"$ARTIFACTS/reinstall.log" 2>&1 || {
    cat "$ARTIFACTS/reinstall.log" >&2
    fail "installing the package again failed"
}
[[ $(owner_and_mode "$helper") == "root:games 2755" ]] ||
    fail "installing again left the save helper $(owner_and_mode "$helper")"
[[ $(bytes_of "$scores/save.txt") == "$(printf "$saved" | od -An -c | tr -s ' ')" ]] ||
    fail "installing again replaced the scores with [$(bytes_of "$scores/save.txt")]"
[[ $(owner_and_mode "$scores/save.txt") == "root:games 640" ]] ||
    fail "installing again changed the score file to $(owner_and_mode "$scores/save.txt")"
[[ $(owner_and_mode "$scores/save.lock") == "root:games 660" ]] ||
    fail "installing again left the writers' lock $(owner_and_mode "$scores/save.lock" 2>&1)"
chmod 0664 "$scores/save.txt"

echo "== removing keeps the scores"
dpkg -r flurrybash >/dev/null || fail "dpkg -r flurrybash failed"
[[ ! -e /usr/games/flurrybash ]] || fail "dpkg -r left /usr/games/flurrybash"
[[ ! -e "$helper" ]] || fail "dpkg -r left $helper"
[[ $(bytes_of "$scores/save.txt") == "$(printf "$saved" | od -An -c | tr -s ' ')" ]] ||
    fail "after dpkg -r the score file holds [$(bytes_of "$scores/save.txt" 2>&1)]"

echo "== purging deletes them"
dpkg -P flurrybash >/dev/null || fail "dpkg -P flurrybash failed"
[[ ! -e "$scores" ]] || fail "dpkg -P left $scores: $(ls -la "$scores")"
[[ $(package_state) == un ]] || fail "dpkg still lists flurrybash as $(package_state) after the purge"
echo PASS
