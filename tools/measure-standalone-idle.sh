#!/usr/bin/env bash
# What the Standalone's open window costs while nothing happens: starts the
# built Standalone on a virtual display of its own (xvfb-run -a) with a fresh
# home folder and an empty preset folder, waits for its window, lets the
# opening animations settle, then reads the process's processor time
# (utime + stime from /proc/<pid>/stat) over a stretch of wall time. Prints
# the share of one core; stops the Standalone with SIGINT, which must end it
# with status 0.
#
#   tools/measure-standalone-idle.sh [Standalone executable] [seconds]
#
# Defaults: build/plugin/Morlith_artefacts/Release/Standalone/Morlith, 10 s.
# Needs xvfb-run and xdotool (tools/bootstrap.sh installs both).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$here/build/plugin/Morlith_artefacts/Release/Standalone/Morlith}"
seconds="${2:-10}"
settle_seconds=3

if [ -z "${MORLITH_IDLE_ON_OWN_DISPLAY:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 1; }
    done
    [ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }
    exec env MORLITH_IDLE_ON_OWN_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
        "$0" "$app" "$seconds"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-idle.XXXXXX")"
mkdir -p "$work/home" "$work/presets"
HOME="$work/home" MORLITH_PRESET_ROOT="$work/presets" "$app" >"$work/app.log" 2>&1 &
pid=$!

cleanup() {
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if ! timeout 60 xdotool search --sync --onlyvisible --name '^Morlith$' >/dev/null 2>&1; then
    echo "no window named Morlith within 60 s" >&2
    cat "$work/app.log" >&2
    exit 1
fi

sleep "$settle_seconds"

# Fields 14 and 15 after the command name, which ends at the last ")".
cpu_ticks() {
    local stat
    stat="$(cat "/proc/$pid/stat")"
    stat="${stat##*) }"
    read -r -a fields <<<"$stat"
    echo $(( fields[11] + fields[12] ))
}

ticks_per_second="$(getconf CLK_TCK)"
start_ticks="$(cpu_ticks)"
start_wall="$(date +%s.%N)"
sleep "$seconds"
end_ticks="$(cpu_ticks)"
end_wall="$(date +%s.%N)"

kill -INT "$pid"
status=0
wait "$pid" || status=$?
trap 'rm -rf "$work"' EXIT

if [ "$status" -ne 0 ]; then
    echo "the Standalone ended with status $status after SIGINT" >&2
    cat "$work/app.log" >&2
    exit 1
fi

awk -v ticks="$(( end_ticks - start_ticks ))" -v hz="$ticks_per_second" -v start="$start_wall" -v end="$end_wall" \
    'BEGIN { wall = end - start; printf "Standalone window at rest: %.2f %% of one core (%.2f s of processor time in %.1f s)\n", 100 * ticks / hz / wall, ticks / hz, wall }'
