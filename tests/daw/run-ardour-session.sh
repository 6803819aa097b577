#!/usr/bin/env bash
# Runs Morlith inside Ardour 7 (Debian's package `ardour`), headless: the VST3
# scanner indexes a copy of the bundle, then ardour7-lua runs
# morlith-session.lua on the dummy audio backend and compares the levels with
# the in-process run (the expectations file written by MorlithArdourReference).
#
#   tests/daw/run-ardour-session.sh <ardour7-lua> <ardour-vst3-scanner> <Morlith.vst3> <expectations.lua> [double-connection]
#
# double-connection is handed to the session script, which then connects a
# second capture port on purpose and must fail on its connection check.
#
# Everything Ardour and the plug-in write goes to a temporary folder (its own
# HOME, XDG folders and preset root), removed at the end. Every program runs
# under a time limit. Exits 77 (ctest: skipped) when Ardour's programs are not
# installed, 0 when every level is as predicted, 1 otherwise.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$#" -lt 4 ] || [ "$#" -gt 5 ] || { [ "$#" -eq 5 ] && [ "$5" != double-connection ]; }; then
    echo "usage: $0 <ardour7-lua> <ardour-vst3-scanner> <Morlith.vst3> <expectations.lua> [double-connection]" >&2
    exit 2
fi
ardour_lua="$1" scanner="$2" bundle="$3" expectations="$4"
session_options=("${@:5}")

. "$here/ardour-test-env.sh"
[ -d "$bundle" ] || { echo "no VST3 bundle at $bundle" >&2; exit 1; }
[ -f "$expectations" ] || { echo "no expectations file at $expectations" >&2; exit 1; }

# ~/.vst3 is on Ardour's VST3 search path.
mkdir -p "$HOME/.vst3"
cp -R "$bundle" "$HOME/.vst3/Morlith.vst3"
module="$(bundle_module "$HOME/.vst3/Morlith.vst3")"

cp "$here/MorlithLevelProbe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

scan_vst3_bundle "$HOME/.vst3/Morlith.vst3"

echo "== ardour7-lua $(basename "$here")/morlith-session.lua"
run_ardour_lua "Morlith in Ardour: every level as predicted" 90 \
    "$here/morlith-session.lua" "$work/session" "$expectations" "$module" "${session_options[@]+"${session_options[@]}"}"
