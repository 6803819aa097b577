#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder, then runs each target
# for a bounded time from seeds it writes itself. Fails on any crash, leak,
# hang, sanitizer report or broken invariant; the input that did it is kept
# under <build>/fuzz-artifacts.
#
#   tools/run-fuzz.sh [seconds per target, default 30]
#   tools/run-fuzz.sh --build-only
#   tools/run-fuzz.sh --run-only [seconds per target]
#
# MORLITH_FUZZ_BUILD_DIR overrides the build folder (default build-fuzz);
# CMAKE_BUILD_PARALLEL_LEVEL sets the compile jobs (default: what the cores and
# the free memory allow, tools/build-jobs.sh; inside a make's job server, as in
# the test command, the jobs that server hands out).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/build-jobs.sh"
build_dir="${MORLITH_FUZZ_BUILD_DIR:-$here/build-fuzz}"
phase=all
case "${1:-}" in
    --build-only) phase=build; shift ;;
    --run-only) phase=run; shift ;;
esac
seconds="${1:-30}"
if [[ -n ${CMAKE_BUILD_PARALLEL_LEVEL:-} || ${MAKEFLAGS:-} == *jobserver* ]]; then
    parallel=() # cmake --build reads the first itself, and make the second
else
    parallel=(-j "$(morlith_build_jobs)")
fi
targets=(MorlithFuzzState MorlithFuzzParamTree MorlithFuzzPreset)

# The preset reader has a dictionary of the preset format; the other two share
# the host state's.
dictionary_for() {
    case "$1" in
        MorlithFuzzPreset) echo "$here/tests/fuzz/preset.dict" ;;
        *) echo "$here/tests/fuzz/morlith.dict" ;;
    esac
}

if [ "$phase" != run ]; then
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORLITH_FUZZ=ON \
          -DMORLITH_BUILD_TESTS=OFF -DMORLITH_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$build_dir" "${parallel[@]}" --target "${targets[@]}"
fi
[ "$phase" != build ] || exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
mkdir -p "$build_dir/fuzz-artifacts"

for target in "${targets[@]}"; do
    binary="$build_dir/tests/fuzz/$target"
    corpus="$build_dir/fuzz-corpus/$target"
    rm -rf "$corpus"
    MORLITH_FUZZ_WRITE_SEEDS="$corpus" "$binary"

    echo "== $target for ${seconds} s"
    # A fixed seed makes a run repeatable: a slower machine walks a prefix of
    # the same sequence of inputs. A hang is reported after 25 s, long enough
    # for a loaded machine.
    if ! "$binary" -seed="${MORLITH_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=16384 \
                   -dict="$(dictionary_for "$target")" -print_final_stats=1 \
                   -artifact_prefix="$build_dir/fuzz-artifacts/$target-" "$corpus"; then
        echo "!! $target failed; the input is in $build_dir/fuzz-artifacts" >&2
        status=1
    fi
done

exit "$status"
