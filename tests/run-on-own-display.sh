#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1920 x 1200 x 24),
# started for it and stopped afterwards.
#
#   tests/run-on-own-display.sh <command> [arguments...]
#
# ctest runs every case of the test executable through this: the cases run in
# parallel, and cases that give a window the keyboard focus would otherwise
# take it from each other on one shared display. The server picks a free
# display number itself (-displayfd), so parallel starts never collide.
# Without Xvfb the command runs as it is, on whatever display there is.
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/morlith-display.XXXXXX")"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
server=$!
cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# The server writes its display number once it accepts connections; a loaded
# machine may take a while, so the wait is long but bounded.
for _ in $(seq 1 3000); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    sleep 0.01
done
if [ ! -s "$dir/display" ]; then
    echo "Xvfb gave no display number within 30 s" >&2
    exit 1
fi

DISPLAY=":$(head -n 1 "$dir/display")" "$@"
