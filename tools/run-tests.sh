#!/usr/bin/env bash
# Builds and runs every test: the plain build's whole suite under a virtual
# display, the unit tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer (built without the stereo kernel, so that the
# per-sample path runs against the reference too), the cross-thread tests
# under ThreadSanitizer, the fuzz targets for a bounded time, and the Windows
# module under Wine. The Linux builds run side by side; the last thing printed
# is ctest's summary of the whole plain suite.
#
#   tools/run-tests.sh [build-dir]
#
# MORLITH_SKIP_SANITIZERS=1 leaves out the sanitizer and fuzz runs,
# MORLITH_SKIP_WINDOWS=1 the Windows cross build and its check under Wine.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
jobs="$(nproc)"
logs="$(mktemp -d)"
status=0

configure() {
    local dir="$1"; shift
    cmake -S "$here" -B "$dir" "$@" >/dev/null
}

sanitizer_build() {
    local name="$1" dir="$here/build-$1"; shift
    configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
              -DMORLITH_SANITIZER="$name" -DMORLITH_BUILD_BENCHMARKS=OFF "$@"
    cmake --build "$dir" -j "$jobs" --target MorlithTests
}

with_display() { xvfb-run -a -s "-screen 0 1920x1200x24" "$@"; }

run_build() {
    local name="$1"; shift
    if "$@" >"$logs/$name.log" 2>&1; then
        echo "   built: $name"
    else
        echo "   build FAILED: $name"; tail -n 60 "$logs/$name.log"; return 1
    fi
}

echo "== Building"
pids=()
run_build plain bash -c "cmake -S '$here' -B '$build_dir' -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build '$build_dir' -j $jobs" & pids+=($!)
if [ "${MORLITH_SKIP_SANITIZERS:-0}" != "1" ]; then
    # The AddressSanitizer build runs the chain's per-sample path, so the
    # sample-by-sample reference comparison covers it as well as the kernel.
    run_build address sanitizer_build address -DMORLITH_STEREO_KERNEL=OFF & pids+=($!)
    run_build thread sanitizer_build thread & pids+=($!)
    run_build fuzz "$here/tools/run-fuzz.sh" --build-only & pids+=($!)
fi
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || exit 1

if [ "${MORLITH_SKIP_SANITIZERS:-0}" != "1" ]; then
    echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        with_display "$here/build-address/tests/MorlithTests" --gtest_brief=1 || status=1

    echo "== Cross-thread tests under ThreadSanitizer"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp" \
        with_display "$here/build-thread/tests/MorlithTests" --gtest_brief=1 --gtest_filter='*CrossThread*' || status=1

    echo "== Fuzzing the host-state restore, the parameter-tree rules and the preset reader"
    if "$here/tools/run-fuzz.sh" --run-only "${MORLITH_FUZZ_SECONDS:-30}" >"$logs/fuzz-run.log" 2>&1; then
        grep -E '^== |stat::number_of_executed_units' "$logs/fuzz-run.log" || true
    else
        tail -n 80 "$logs/fuzz-run.log"; status=1
    fi
fi

if [ "${MORLITH_SKIP_WINDOWS:-0}" != "1" ]; then
    echo "== Windows module, cross-built and checked under Wine"
    if "$here/tools/windows/build-and-test.sh" >"$logs/windows.log" 2>&1; then
        sed -n '/^== Timings/,$p' "$logs/windows.log"
    else
        tail -n 80 "$logs/windows.log"; status=1
    fi
fi

echo "== Full test suite"
with_display ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" || status=1

exit "$status"
