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
# The side-by-side builds share one pool of compile jobs, bounded by the cores
# and by the memory available when they start (tools/build-jobs.sh);
# MORLITH_BUILD_JOBS sets the pool's size instead.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/build-jobs.sh"
build_dir="${1:-$here/build}"
jobs="$(nproc)"
build_jobs="${MORLITH_BUILD_JOBS:-$(morlith_build_jobs)}"
logs="$(mktemp -d)"
status=0

with_display() { xvfb-run -a -s "-screen 0 1920x1200x24" "$@"; }

# The builds, each a name and a command; they run side by side as the targets
# of one make with build_jobs jobs. Every build inside takes its compile jobs
# from that make's job server (so no build is given -j of its own), which
# bounds them together: at most build_jobs compilers run at any time, and a
# build that finishes early leaves its jobs to the others.
pool="$logs/builds.mk"
builds=()
add_build() {
    local name="$1" command
    shift
    command="$(printf '%q ' "$@")"
    builds+=("$name")
    printf '%s:\n\t+@%s >%q 2>&1; echo $$? >%q\n' "$name" "${command//\$/\$\$}" \
        "$logs/$name.log" "$logs/$name.status" >>"$pool"
}

# A CMake build: its folder, the target ("" for all), then the configure options.
cmake_build() {
    add_build "$1" bash -c 'cmake -S "$0" -B "$1" "${@:3}" >/dev/null && cmake --build "$1" ${2:+--target "$2"}' \
        "$here" "$2" "$3" "${@:4}"
}
sanitizer_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DMORLITH_BUILD_BENCHMARKS=OFF)

cmake_build plain "$build_dir" "" -DCMAKE_BUILD_TYPE=Release
if [ "${MORLITH_SKIP_SANITIZERS:-0}" != "1" ]; then
    # The AddressSanitizer build runs the chain's per-sample path, so the
    # sample-by-sample reference comparison covers it as well as the kernel.
    cmake_build address "$here/build-address" MorlithTests "${sanitizer_options[@]}" -DMORLITH_SANITIZER=address \
        -DMORLITH_STEREO_KERNEL=OFF
    cmake_build thread "$here/build-thread" MorlithTests "${sanitizer_options[@]}" -DMORLITH_SANITIZER=thread
    add_build fuzz "$here/tools/run-fuzz.sh" --build-only
fi

echo "== Building (${builds[*]}: $build_jobs compile jobs together)"
printf 'all: %s\n.PHONY: all %s\n' "${builds[*]}" "${builds[*]}" >>"$pool"
env -u CMAKE_BUILD_PARALLEL_LEVEL make --no-print-directory -j "$build_jobs" -f "$pool" all
for name in "${builds[@]}"; do
    if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then
        echo "   built: $name"
    else
        echo "   build FAILED: $name"; tail -n 60 "$logs/$name.log"; status=1
    fi
done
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
