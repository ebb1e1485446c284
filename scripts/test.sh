#!/usr/bin/env bash
# Builds the game and runs every test: once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then in the ordinary build. Installs what is
# missing first. Naming builds (sanitize, ordinary) runs only those.
#
# usage: scripts/test.sh [sanitize] [ordinary]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
run_suite() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DFLURRYBASH_SCORE_DIR="$PWD/$build/score-dir" "$@"
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

builds=("$@")
((${#builds[@]})) || builds=(sanitize ordinary)
for build in "${builds[@]}"; do
    case $build in
        sanitize)
            LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
                run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DFLURRYBASH_SANITIZE=ON
            ;;
        ordinary) run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
        *) echo "usage: $0 [sanitize] [ordinary]" >&2; exit 2 ;;
    esac
done
