#!/usr/bin/env bash
# Makes the pictures of the README from what the test suite draws: the window
# as it opens (docs/window.png) and its options panel (docs/options-panel.png).
# Builds the unit test executable, runs the window picture test on a virtual
# display of its own, and reduces its 896 x 528 pictures with ImageMagick:
# the window to three quarters of its size, both to 256 colours.
#
#   tools/make-docs-pictures.sh [build-dir]
#
# Needs the Release build folder (default: build) and ImageMagick's convert
# (tools/bootstrap.sh sets up both).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
test_name=EditorPixels.BackgroundAtHalfScaleAndTheTopBar
pictures="$build_dir/tests/gui-output"

command -v convert >/dev/null 2>&1 || { echo "convert is missing (package imagemagick)" >&2; exit 1; }
[ -f "$build_dir/CMakeCache.txt" ] || { echo "no build in $build_dir (run tools/bootstrap.sh build)" >&2; exit 1; }

cmake --build "$build_dir" -j "${MORLITH_JOBS:-8}" --target MorlithTests
rm -f "$pictures/$test_name"-window*.png
"$here/tests/run-on-own-display.sh" "$build_dir/tests/MorlithTests" --gtest_filter="$test_name" --gtest_brief=1

# The pictures are opaque; leaving the alpha channel out keeps the colour
# reduction from dithering the nearly opaque edges.
reduce() { convert "$1" -alpha off "${@:3}" -strip -colors 256 -define png:compression-level=9 "PNG8:$2"; }

reduce "$pictures/$test_name-window.png" "$here/docs/window.png" -resize 672x396
# The options panel's rectangle in the window (648, 72, 240, 280), with a
# margin of 4 pixels around it.
reduce "$pictures/$test_name-window-options.png" "$here/docs/options-panel.png" -crop 248x288+644+68 +repage

for f in window options-panel; do
    echo "docs/$f.png: $(identify -format '%w x %h' "$here/docs/$f.png"), $(stat -c %s "$here/docs/$f.png") bytes"
done
