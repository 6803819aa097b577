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

for program in "$ardour_lua" "$scanner"; do
    if [ ! -x "$program" ]; then
        echo "SKIPPED: Ardour 7 is not installed ($program not found); install Debian's package ardour."
        exit 77
    fi
done
[ -d "$bundle" ] || { echo "no VST3 bundle at $bundle" >&2; exit 1; }
[ -f "$expectations" ] || { echo "no expectations file at $expectations" >&2; exit 1; }

# Without symbolic links in it: Ardour names a plug-in's cache file after the
# module's path as it finds it, and the scanner must be given the same path.
work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-ardour.XXXXXX")"
work="$(cd -P "$work" && pwd)"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export MORLITH_PRESET_ROOT="$work/presets"
unset VST3_PATH
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$MORLITH_PRESET_ROOT"

# ~/.vst3 is on Ardour's VST3 search path.
cp -R "$bundle" "$HOME/.vst3/Morlith.vst3"
modules=("$HOME"/.vst3/Morlith.vst3/Contents/*-linux/Morlith.so)
module="${modules[0]}"
[ -f "$module" ] || { echo "no Linux module in $bundle" >&2; exit 1; }

# Outside its GUI, Ardour reads plug-ins only from its cache, and takes a cache
# file only when it is newer than the module, to the second. The copy is new;
# date it back so that the scan written now counts.
touch -m -d "@$(( $(date +%s) - 10 ))" "$module"

cp "$here/MorlithLevelProbe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

echo "== ardour-vst3-scanner"
if ! LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        timeout -k 5 60 "$scanner" -f "$HOME/.vst3/Morlith.vst3" >"$work/scan.log" 2>&1; then
    cat "$work/scan.log"
    echo "the VST3 scanner failed on the bundle" >&2
    exit 1
fi
if ! ls "$XDG_CACHE_HOME"/ardour7/vst/*.v3i >/dev/null 2>&1; then
    cat "$work/scan.log"
    echo "the VST3 scanner wrote no cache file" >&2
    exit 1
fi

echo "== ardour7-lua $(basename "$here")/morlith-session.lua"
status=0
timeout -k 5 90 "$ardour_lua" -X "$here/morlith-session.lua" "$work/session" "$expectations" "$module" "${session_options[@]+"${session_options[@]}"}" \
    </dev/null >"$work/session.log" 2>&1 || status=$?
# Ardour's own chatter (info lines and its event loop's notes) left out.
grep -v -E '^\[Info\]|call-slot|^Butler drops pool trash' "$work/session.log" || true

if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "ardour7-lua did not finish within 90 s" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "ardour7-lua ended with status $status" >&2
    exit 1
fi
# luasession reports a script error with a status of its own; make sure the
# script reached its end.
grep -q '^Morlith in Ardour: every level as predicted$' "$work/session.log" || {
    echo "the session script did not finish" >&2
    exit 1
}
