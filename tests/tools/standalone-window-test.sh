#!/usr/bin/env bash
# Starts the Standalone with a home folder of its own on the current display,
# waits for its window, reads the window back from the X server and checks
# that it shows the plug-in's face (many colours, not one flat fill) and that
# the factory presets went into the temporary home. With xdotool it then
# clicks "+" through the X server and checks that the options panel opened.
#
#   tests/tools/standalone-window-test.sh <Standalone executable> [snapshot.png]
#
# Run through tests/run-on-own-display.sh. Exits 77 (skipped) without the X
# tools it needs.
set -uo pipefail

app="$1"
snapshot="${2:-}"

for tool in xwininfo import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done

home="$(mktemp -d "${TMPDIR:-/tmp}/morlith-home.XXXXXX")"
HOME="$home" "$app" >"$home/app.log" 2>&1 &
pid=$!

cleanup() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

window=""
for _ in $(seq 1 600); do
    window="$(xwininfo -root -tree 2>/dev/null | awk '/"Morlith": \("Morlith"/ { print $1; exit }')"
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the Standalone ended before it showed a window"
        cat "$home/app.log"
        exit 1
    fi
    sleep 0.1
done

if [ -z "$window" ]; then
    echo "no window named Morlith within 60 s"
    exit 1
fi

# The face paints on the first message-loop turns after mapping; read it
# until it shows many colours, for at most 30 s.
colours=0
for _ in $(seq 1 60); do
    import -window "$window" "$home/window.png" 2>/dev/null
    colours="$(convert "$home/window.png" -format %k info: 2>/dev/null || echo 0)"
    [ "$colours" -ge 64 ] && break
    sleep 0.5
done

[ -n "$snapshot" ] && cp "$home/window.png" "$snapshot"

if [ "$colours" -lt 64 ]; then
    echo "the window shows only $colours colours"
    exit 1
fi

if ! find "$home" -name "*.tav" -path "*Factory*" | grep -q .; then
    echo "no factory presets under the temporary home"
    exit 1
fi

if command -v xdotool >/dev/null 2>&1; then
    # The window's content: the plug-in's 896 x 528 face at the bottom of the
    # Standalone's frame, below its title and notice rows.
    geometry="$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')"
    read -r width height <<<"$geometry"
    left=$(( (width - 896) / 2 ))
    top=$(( height - 528 - 1 ))
    crop="240x280+$(( left + 648 ))+$(( top + 72 ))"

    convert "$home/window.png" -crop "$crop" +repage "$home/panel-before.png"
    xdotool mousemove --window "$window" $(( left + 769 )) $(( top + 32 )) click 1

    changed=0
    for _ in $(seq 1 40); do
        sleep 0.25
        import -window "$window" "$home/window-after.png" 2>/dev/null
        convert "$home/window-after.png" -crop "$crop" +repage "$home/panel-after.png"
        changed="$(compare -metric AE "$home/panel-before.png" "$home/panel-after.png" null: 2>&1 | cut -d' ' -f1)"
        changed="${changed%%.*}"
        [ "${changed:-0}" -ge 20000 ] && break
    done

    [ -n "$snapshot" ] && cp "$home/window-after.png" "${snapshot%.png}-options.png"

    if [ "${changed:-0}" -lt 20000 ]; then
        echo "a click on + did not open the options panel ($changed pixels changed)"
        exit 1
    fi
    echo "a click on + opened the options panel ($changed pixels changed)"
fi

echo "window $window shows $colours colours"
exit 0
