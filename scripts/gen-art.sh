#!/bin/sh
# Redraws every picture under assets/ (the 1x pictures, their drawings at 2x
# and 3x, and the icon PNGs) from the drawing code in assets/src. The output
# is byte for byte the same on every run.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d "${TMPDIR:-/tmp}/flurrybash-artgen.XXXXXX")
trap 'rm -rf "$build"' EXIT INT TERM

cmake -S "$root/assets/src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel 2 >/dev/null
"$build/flurrybash_artgen" "$root/assets"
echo "pictures written to $root/assets"
