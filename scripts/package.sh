#!/usr/bin/env bash
# Builds the Debian package flurrybash_<version>_<arch>.deb from a fresh clone
# of this checkout's committed state, on a Debian 12 or 13 machine: installs the
# packaging tools and the build dependencies when they are missing, builds
# (running the tests unless DEB_BUILD_OPTIONS holds nocheck), checks the result
# with lintian and copies the .deb into OUTPUT_DIR (build/package by default).
# The last line printed is the path of the .deb.
#
# usage: scripts/package.sh [OUTPUT_DIR]
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
output=$(mkdir -p "${1:-$checkout/build/package}" && cd "${1:-$checkout/build/package}" && pwd)

"$checkout/scripts/install-deps.sh" package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$checkout" "$work/flurrybash"
cd "$work/flurrybash"

if ! dpkg-checkbuilddeps 2>/dev/null; then
    if [[ $(id -u) -eq 0 ]]; then apt=(apt-get); else apt=(sudo apt-get); fi
    export DEBIAN_FRONTEND=noninteractive
    "${apt[@]}" update -qq
    "${apt[@]}" build-dep -y -qq --no-install-recommends ./
fi

dpkg-buildpackage -us -uc -b -j"$(nproc)"

version=$(dpkg-parsechangelog --show-field Version)
arch=$(dpkg-architecture --query DEB_HOST_ARCH)
lintian --fail-on error --info "../flurrybash_${version}_${arch}.changes"

cp "../flurrybash_${version}_${arch}.deb" "$output/"
echo "$output/flurrybash_${version}_${arch}.deb"
