#!/usr/bin/env bash
# Records the processor's output in every sample-by-sample reference scenario
# of the signal-chain tests and in every processor benchmark case, as raw
# floats, and compares two such recordings bit for bit. A change that is meant
# to keep the sound records before and after and compares:
#
#   tools/compare-outputs.sh record BUILD_DIR OUT_DIR
#   tools/compare-outputs.sh compare REFERENCE_DIR OUT_DIR
#
# compare exits non-zero when a file is missing or differs in any bit.
set -euo pipefail

case "${1:-}" in
    record)
        build="$(cd "$2" && pwd)"; out="$3"
        rm -rf "$out"; mkdir -p "$out"; out="$(cd "$out" && pwd)"
        run=()
        [ -n "${DISPLAY:-}" ] || run=(xvfb-run -a)
        MORLITH_RENDER_DIR="$out" "${run[@]}" "$build/tests/MorlithTests" --gtest_brief=1 \
            --gtest_filter='SignalChain/MatchesReference.*' >/dev/null
        "$build/benchmarks/MorlithBenchmarks" --render-outputs="$out"
        echo "recorded $(ls "$out" | wc -l) outputs in $out"
        ;;
    compare)
        ref="$2"; out="$3"; status=0; count=0
        for f in "$ref"/*.f32; do
            name="$(basename "$f")"; count=$((count + 1))
            if [ ! -f "$out/$name" ]; then echo "missing: $name"; status=1
            elif ! cmp -s "$f" "$out/$name"; then echo "DIFFERS: $name"; status=1
            fi
        done
        for f in "$out"/*.f32; do
            [ -f "$ref/$(basename "$f")" ] || { echo "new: $(basename "$f")"; status=1; }
        done
        [ "$status" -eq 0 ] && echo "all $count outputs identical bit for bit"
        exit "$status"
        ;;
    *)
        sed -n '2,12p' "$0"; exit 2 ;;
esac
