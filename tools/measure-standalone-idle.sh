#!/usr/bin/env bash
# What the Standalone's open window costs while nothing happens: starts the
# built Standalone on a virtual display of its own (xvfb-run -a) with a fresh
# home folder and an empty preset folder, waits for its window, lets the
# opening animations settle, then reads the process's processor time
# (utime + stime from /proc/<pid>/stat) and the context switches of all its
# threads (/proc/<pid>/task/*/status) over a stretch of wall time. Prints the
# share of one core and the switches per second; stops the Standalone with
# SIGINT, which must end it with status 0.
#
#   tools/measure-standalone-idle.sh [Standalone executable] [seconds] [window name]
#
# Defaults: build/plugin/Morlith_artefacts/Release/Standalone/Morlith, 10 s,
# the window named "Morlith". The framework's own share comes from the plain
# editor built beside the benchmarks:
#
#   tools/measure-standalone-idle.sh \
#       "build/benchmarks/plain-editor/MorlithPlainEditor_artefacts/Release/Standalone/Plain Editor" 10 "Plain Editor"
# Needs xvfb-run and xdotool (tools/bootstrap.sh installs both).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$here/build/plugin/Morlith_artefacts/Release/Standalone/Morlith}"
seconds="${2:-10}"
window_name="${3:-Morlith}"
settle_seconds=3

if [ -z "${MORLITH_IDLE_ON_OWN_DISPLAY:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 1; }
    done
    [ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }
    exec env MORLITH_IDLE_ON_OWN_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
        "$0" "$app" "$seconds" "$window_name"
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

if ! timeout 60 xdotool search --sync --onlyvisible --name "^${window_name}\$" >/dev/null 2>&1; then
    echo "no window named $window_name within 60 s" >&2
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

# Voluntary and involuntary switches of every thread of the process.
context_switches() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }' \
        /proc/"$pid"/task/*/status 2>/dev/null
}

ticks_per_second="$(getconf CLK_TCK)"
start_switches="$(context_switches)"
start_ticks="$(cpu_ticks)"
start_wall="$(date +%s.%N)"
sleep "$seconds"
end_ticks="$(cpu_ticks)"
end_switches="$(context_switches)"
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
    -v switches="$(( end_switches - start_switches ))" \
    'BEGIN { wall = end - start; printf "Standalone window at rest: %.2f %% of one core (%.2f s of processor time in %.1f s), %.0f context switches a second\n", 100 * ticks / hz / wall, ticks / hz, wall, switches / wall }'
