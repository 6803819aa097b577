#!/usr/bin/env bash
# Runs every test: the plain build's suite (under a virtual display), then the
# unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer, and
# the cross-thread tests under ThreadSanitizer. Ends with ctest's summary of
# the whole plain suite.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
jobs="$(nproc)"
status=0

sanitizer_build() {
    local name="$1" dir="$here/build-$1"
    cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLITH_SANITIZER="$name" \
          -DMORLITH_BUILD_BENCHMARKS=OFF -DMORLITH_BUILD_PLUGIN_FORMATS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target MorlithTests
}

with_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

if [ "${MORLITH_SKIP_SANITIZERS:-0}" != "1" ]; then
    echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
    sanitizer_build address
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        with_display "$here/build-address/tests/MorlithTests" --gtest_brief=1 || status=1

    echo "== Cross-thread tests under ThreadSanitizer"
    sanitizer_build thread
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp" \
        with_display "$here/build-thread/tests/MorlithTests" --gtest_filter='*CrossThread*' || status=1
fi

echo "== Full test suite"
with_display ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" || status=1

exit "$status"
