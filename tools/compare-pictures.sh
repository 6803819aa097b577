#!/usr/bin/env bash
# Compares the pictures one run of the suite wrote with those of an earlier
# run, pixel for pixel (ImageMagick's compare, absolute error count). A change
# that is meant to keep what the window draws keeps a copy of
# build/tests/gui-output/ and build/tests/host/host-output/ before, runs the
# suite after, and compares:
#
#   tools/compare-pictures.sh REFERENCE_DIR OUTPUT_DIR
#
# Prints every picture that is missing, new or differs (with the number of
# pixels that differ) and exits non-zero when any does.
set -uo pipefail

[ $# -eq 2 ] || { sed -n '2,10p' "$0"; exit 2; }
ref="$1"; out="$2"; status=0; same=0

while IFS= read -r -d '' f; do
    rel="${f#"$ref"/}"
    if [ ! -f "$out/$rel" ]; then
        echo "missing: $rel"; status=1; continue
    fi
    pixels="$(compare -metric AE "$f" "$out/$rel" null: 2>&1)"
    if [ "$pixels" = "0" ]; then
        same=$((same + 1))
    else
        echo "DIFFERS ($pixels px): $rel"; status=1
    fi
done < <(find "$ref" -name '*.png' -print0 | sort -z)

while IFS= read -r -d '' f; do
    rel="${f#"$out"/}"
    [ -f "$ref/$rel" ] || { echo "new: $rel"; status=1; }
done < <(find "$out" -name '*.png' -print0 | sort -z)

echo "$same pictures identical pixel for pixel"
exit "$status"
