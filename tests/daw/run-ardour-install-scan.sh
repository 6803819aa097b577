#!/usr/bin/env bash
# The per-user install as a user runs it, seen by Ardour 7: with a temporary
# home folder, `MORLITH_VST3_INSTALL_DIR=~/.vst3 cmake --install <build>
# --prefix ~/.local` puts the bundle into ~/.vst3; Ardour's VST3 scanner
# indexes every bundle it finds there, as Ardour does for the folders of its
# VST3 search path (~/.vst3 is the user's), and Ardour must then list exactly
# one Morlith, made by Tavrin, from the installed module.
#
#   tests/daw/run-ardour-install-scan.sh <ardour7-lua> <ardour-vst3-scanner> <cmake> <build folder>
#
# Exits 77 (ctest: skipped) when Ardour's programs are not installed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$#" -ne 4 ]; then
    echo "usage: $0 <ardour7-lua> <ardour-vst3-scanner> <cmake> <build folder>" >&2
    exit 2
fi
ardour_lua="$1" scanner="$2" cmake="$3" build="$4"

. "$here/ardour-test-env.sh"

echo "== MORLITH_VST3_INSTALL_DIR=~/.vst3 cmake --install $build --prefix ~/.local (HOME=$HOME)"
MORLITH_VST3_INSTALL_DIR=~/.vst3 "$cmake" --install "$build" --prefix ~/.local >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    echo "the per-user install failed" >&2
    exit 1
}

bundles=("$HOME"/.vst3/*.vst3)
[ -d "${bundles[0]}" ] || { cat "$work/install.log"; echo "nothing was installed into ~/.vst3" >&2; exit 1; }
for bundle in "${bundles[@]}"; do
    scan_vst3_bundle "$bundle"
done
module="$(bundle_module "$HOME/.vst3/Morlith.vst3")"

echo "== ardour7-lua $(basename "$here")/morlith-installed.lua"
run_ardour_lua "Ardour lists Morlith by Tavrin from ~/.vst3" 90 \
    "$here/morlith-installed.lua" "$work/session" "$module"
