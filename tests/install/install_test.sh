#!/usr/bin/env bash
# Installs the built game the way a user would, but staged under DESTDIR in a
# private folder so that nothing lands outside it, not even the score file,
# whose directory is absolute. Then checks what a desktop relies on: the
# program starts from the installed tree, its menu and software-centre entries
# are valid and point at what was installed, the manual renders, and the score
# file is made once and never replaced.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR, with SCORE_DIR, VERSION and
# PREFIX as the build was configured, and CMAKE when cmake is not on the path.
build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
source_dir=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
: "${SCORE_DIR:?set SCORE_DIR to the configured FLURRYBASH_SCORE_DIR}"
: "${VERSION:?set VERSION to the project version}"
: "${PREFIX:?set PREFIX to the configured CMAKE_INSTALL_PREFIX}"
CMAKE=${CMAKE:-cmake}

work=$(mktemp -d)
stage=$work/stage
root=$stage$PREFIX
score_dir=$stage$SCORE_DIR
GAME=$root/bin/flurrybash
source "$source_dir/tests/window/x_session.sh"
trap 'rm -rf "$work"; stop_session' EXIT

mode_of() { stat -c %a "$1"; }

real_score_file_before=absent
[[ -e "$SCORE_DIR/save.txt" ]] && real_score_file_before=present

echo "== installing into $stage"
DESTDIR=$stage "$CMAKE" --install "$build" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
}
while read -r file; do
    [[ -f "$stage$file" ]] || fail "$file is in the install manifest but not under DESTDIR"
done <"$build/install_manifest.txt"
if [[ $real_score_file_before == absent && -e "$SCORE_DIR/save.txt" ]]; then
    fail "the install made $SCORE_DIR/save.txt itself instead of under DESTDIR"
fi

echo "== the score file"
[[ -f "$score_dir/save.txt" ]] || fail "no score file at $score_dir/save.txt"
[[ ! -s "$score_dir/save.txt" ]] || fail "the new score file is not empty"
[[ $(mode_of "$score_dir/save.txt") == 664 ]] || fail "the new score file has mode $(mode_of "$score_dir/save.txt")"
[[ $(mode_of "$score_dir") == 755 ]] || fail "the new score directory has mode $(mode_of "$score_dir")"
[[ -f "$score_dir/save.lock" && $(mode_of "$score_dir/save.lock") == 660 ]] ||
    fail "no writers' lock save.lock of mode 660 beside the score file"

printf 'Ann   700\r\n' >"$score_dir/save.txt"
chmod 0640 "$score_dir/save.txt"
DESTDIR=$stage "$CMAKE" --install "$build" >"$work/reinstall.log" 2>&1 || {
    cat "$work/reinstall.log" >&2
    fail "installing a second time failed"
}
[[ $(od -An -c "$score_dir/save.txt" | tr -s ' ') == "$(printf 'Ann   700\r\n' | od -An -c | tr -s ' ')" ]] ||
    fail "installing again replaced the scores with [$(od -An -c "$score_dir/save.txt")]"
[[ $(mode_of "$score_dir/save.txt") == 640 ]] || fail "installing again changed the score file's mode"

# A folder from an older install, which had no writers' lock, gets one.
rm "$score_dir/save.lock"
DESTDIR=$stage "$CMAKE" --install "$build" >"$work/reinstall.log" 2>&1 || fail "installing a third time failed"
[[ -f "$score_dir/save.lock" && $(mode_of "$score_dir/save.lock") == 660 ]] ||
    fail "installing over an older score folder made no save.lock of mode 660"
[[ $(mode_of "$score_dir/save.txt") == 640 ]] || fail "installing a third time changed the score file's mode"

# Straight onto the machine, without DESTDIR, a root install hands the new
# file to the group games; anyone else keeps it as their own.
shared=$work/shared/flurrybash
cat >"$work/make_score_file.cmake" <<EOF
include("$source_dir/dist/score_file.cmake")
flurrybash_make_score_file("$shared")
EOF
env -u DESTDIR "$CMAKE" -P "$work/make_score_file.cmake" >/dev/null || fail "making a score file without DESTDIR failed"
expected_owner="$(id -un):$(id -gn)"
if [[ $(id -u) == 0 ]] && getent group games >/dev/null; then expected_owner=root:games; fi
[[ $(stat -c %U:%G "$shared/save.txt") == "$expected_owner" ]] ||
    fail "the score file belongs to $(stat -c %U:%G "$shared/save.txt"), not $expected_owner"
[[ $(stat -c %U:%G "$shared") == "$expected_owner" ]] ||
    fail "the score directory belongs to $(stat -c %U:%G "$shared"), not $expected_owner"
[[ $(stat -c %U:%G "$shared/save.lock") == "$expected_owner" ]] ||
    fail "the writers' lock belongs to $(stat -c %U:%G "$shared/save.lock"), not $expected_owner"

mkdir "$work/own"
chmod 0750 "$work/own"
cat >"$work/make_in_existing.cmake" <<EOF
include("$source_dir/dist/score_file.cmake")
flurrybash_make_score_file("$work/own")
EOF
env -u DESTDIR "$CMAKE" -P "$work/make_in_existing.cmake" >/dev/null || fail "making a score file in a folder failed"
[[ -f "$work/own/save.txt" && $(mode_of "$work/own") == 750 ]] ||
    fail "an existing score directory was not kept as it was"

echo "== the save helper"
helper=$root/libexec/flurrybash/save-score
if [[ ${SAVE_HELPER:-ON} == ON ]]; then
    [[ -x "$helper" ]] || fail "no save helper at $helper"
    # Staged, it stays the unpacker's: no set-group-ID file in a folder anyone may own.
    [[ $(stat -c '%U:%G %a' "$helper") == "$(id -un):$(id -gn) 755" ]] ||
        fail "the staged save helper is $(stat -c '%U:%G %a' "$helper")"
    ! ldd "$helper" | grep -Ei 'qt|jpeg' || fail "the save helper links the toolkit or libjpeg"
    # Straight onto the machine, root gives it to games; anyone else keeps it.
    cp "$helper" "$work/save-score"
    cat >"$work/give_helper.cmake" <<EOF
include("$source_dir/dist/save_helper.cmake")
flurrybash_give_save_helper_to_games("$work/save-score")
EOF
    env -u DESTDIR "$CMAKE" -P "$work/give_helper.cmake" >/dev/null || fail "giving the save helper to games failed"
    expected_helper="$(id -un):$(id -gn) 755"
    if [[ $(id -u) == 0 ]] && getent group games >/dev/null; then expected_helper="root:games 2755"; fi
    [[ $(stat -c '%U:%G %a' "$work/save-score") == "$expected_helper" ]] ||
        fail "the installed save helper is $(stat -c '%U:%G %a' "$work/save-score"), not $expected_helper"
fi

echo "== the desktop entry"
desktop=$root/share/applications/flurrybash.desktop
[[ -f "$desktop" ]] || fail "no desktop entry at $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ -x "$root/bin/$(entry Exec)" ]] || fail "Exec=$(entry Exec) is not an installed program"
icon=$(entry Icon)
[[ $(identify -format '%m %wx%h' "$root/share/icons/hicolor/48x48/apps/$icon.png") == "PNG 48x48" ]] ||
    fail "no 48x48 PNG icon named $icon"
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon named $icon"

echo "== the software-centre entry"
metainfo=$(find "$root/share/metainfo" -name '*.metainfo.xml')
[[ $(wc -l <<<"$metainfo") == 1 && -n "$metainfo" ]] || fail "expected one metainfo file, found [$metainfo]"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"
tag() { sed -n "s:.*<$1[^>]*>\(.*\)</$1>.*:\1:p" "$metainfo"; }
[[ $(tag launchable) == "$(basename "$desktop")" ]] || fail "the metainfo launches $(tag launchable)"
[[ -x "$root/bin/$(tag binary)" ]] || fail "the metainfo provides $(tag binary), which is not installed"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "the metainfo lists no release $VERSION"

echo "== the manual"
manual=$root/share/man/man6/flurrybash.6
[[ -f "$manual" ]] || fail "no manual page at $manual"
! grep -n '@' "$manual" || fail "the manual page keeps unconfigured placeholders"
MANWIDTH=80 man --warnings -l "$manual" >"$work/manual.txt" 2>"$work/manual-warnings.txt" ||
    fail "man cannot render the page"
[[ ! -s "$work/manual-warnings.txt" ]] || fail "the manual page draws warnings: $(cat "$work/manual-warnings.txt")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES; do
    grep -q "^$heading\$" "$work/manual.txt" || fail "the manual page has no $heading section"
done
tr -d ' \n' <"$work/manual.txt" | grep -qF "$(tr -d ' ' <<<"$SCORE_DIR/save.txt")" || fail "the manual page does not name $SCORE_DIR/save.txt"

echo "== the installed program"
start_x
# A copy of the build's pictures must not be what it finds.
[[ ! -e "$root/bin/assets" ]] || fail "pictures were installed beside the program"
"$GAME" &
game=$!
window=$(wait_for_window "Frostvale : Flurrybash")
wm_class=$(xprop -id "$window" WM_CLASS)
[[ $wm_class == *"\"$(entry StartupWMClass)\""* ]] ||
    fail "the window's $wm_class does not carry StartupWMClass=$(entry StartupWMClass)"
sleep 0.5
screenshot_client "$window" installed-title-screen.png >/dev/null
xdotool windowactivate --sync "$window"
xdotool key alt+F4
wait_for_exit "$game"
[[ $EXIT_STATUS == 0 ]] || fail "the installed program ended with exit status $EXIT_STATUS"
echo PASS
