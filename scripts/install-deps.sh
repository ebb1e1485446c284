#!/usr/bin/env bash
# Installs the Debian packages that building and playing (argument "play"),
# building and testing (argument "test") or building the Debian package
# (argument "package") need; does nothing when all are there.
set -euo pipefail

play_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg62-turbo-dev libxcb1-dev fonts-comic-neue qt6-wayland)
package_packages=(build-essential debhelper devscripts lintian fakeroot git libjpeg-dev)
test_packages=("${play_packages[@]}" "${package_packages[@]}" googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev
    libxdamage-dev libxtst-dev
    xvfb xauth xdotool xclip imagemagick openbox x11-utils x11-xserver-utils desktop-file-utils appstream man-db
    at-spi2-core python3-gi gir1.2-atspi-2.0 dbus autopkgtest x11-apps weston orca speech-dispatcher
    speech-dispatcher-espeak-ng python3-pyatspi mutter kwin-wayland kwin-x11 kwin-style-breeze)
chroot_packages=(debootstrap iproute2 util-linux git)

case "${1:-}" in
    play) wanted=("${play_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    package) wanted=("${package_packages[@]}") ;;
    chroot) wanted=("${chroot_packages[@]}") ;;
    *) echo "usage: $0 play|test|package|chroot" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    apt=(apt-get)
else
    apt=(sudo apt-get)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
