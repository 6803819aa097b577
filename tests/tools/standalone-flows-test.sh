#!/usr/bin/env bash
# Drives the built Standalone through the X server as a user would, with a
# preset folder and a home folder of its own, and judges each step by what
# the window shows (read back with import) and by the files it writes:
#
#   1. a key right after the window shows, without a click first: "b" dims
#      the face below the top bar to about a fifth, "b" again undims it;
#   2. "i" opens and closes the options panel, "g" the tuning panel;
#   3. a click on the preset name opens the preset menu; a click on a factory
#      preset's row loads it (the name in the bar changes, the menu closes);
#      Shift+Right steps to the next preset;
#   4. "Save Preset" in the menu, a typed name and Return write the preset
#      into User/ under the preset folder, holding the stepped-to preset's
#      values; "Delete Current Preset" and Return on the confirmation remove
#      it and bring back "Default";
#   5. a drag turns FREQ LOW; a right-click on A and "Reset to default" turn
#      it back to what the fresh window showed;
#   6. SIGINT ends the Standalone with exit code 0.
#
#   tests/tools/standalone-flows-test.sh <Standalone executable> [capture prefix]
#
# With a capture prefix, every step's capture is kept as <prefix>-<step>.png.
# Run through tests/run-on-own-display.sh; exits 77 (skipped) without the X
# tools it needs. Every wait is a poll with a
# bound; a busy machine only makes it slower.
set -uo pipefail

app="$1"
prefix="${2:-}"

for tool in xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-flows.XXXXXX")"
home="$work/home"
root="$work/presets"
mkdir -p "$home" "$root" "$work/shots"
[ -n "$prefix" ] && mkdir -p "$(dirname "$prefix")"
pid=""

cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    [ -f "$work/app.log" ] && tail -n 20 "$work/app.log"
    exit 1
}

# The pointer starts far from where the window opens: a key must reach the
# window through its keyboard focus, not through the pointer's position.
xdotool mousemove 1919 1199

HOME="$home" MORLITH_PRESET_ROOT="$root" "$app" >"$work/app.log" 2>&1 &
pid=$!

window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Morlith$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || fail "no window named Morlith within 60 s"

# The plug-in's 896 x 528 face sits at the bottom of the Standalone's frame,
# below its title and notice rows, inside a 1-pixel border.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$(( (WIDTH - 896) / 2 ))
top=$(( HEIGHT - 528 - 1 ))
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] || fail "the window is ${WIDTH} x ${HEIGHT}, smaller than the face"

# Areas of the face, as crop geometries (width x height + x + y).
body="896x464+0+64"            # everything below the top bar, under the bypass dim
options_panel="240x280+648+72"
tuning_panel="240x320+648+72"
bar_name="380x30+226+17"        # the preset name's text, inside its button
menu_strip="488x12+172+57"      # the menu's top edge; plain background while it is closed
menu_area="488x288+172+55"
knob="208x208+152+112"          # FREQ LOW
state_menu="160x160+609+37"     # where the state menu that a right-click on A opens lies

#------------------------------------------------------------------------------
# Captures and measures.

shot() { # shot <name>: the face now, as $work/shots/<name>.png
    local raw="$work/raw.png"
    import -window "$window" "$raw" 2>/dev/null &&
        convert "$raw" -crop "896x528+${left}+${top}" +repage "$work/shots/$1.png" 2>/dev/null
}

keep() { # keep <name>: the capture beside the others, when asked for
    [ -n "$prefix" ] && cp "$work/shots/$1.png" "$prefix-$1.png"
    return 0
}

changed() { # changed <a> <b> <area>: pixels of the area that differ by more than a shade
    local n
    n="$(compare -metric AE -fuzz 4% "$work/shots/$1.png[$3]" "$work/shots/$2.png[$3]" null: 2>&1 | cut -d' ' -f1)"
    n="${n%%.*}"
    echo "${n:-999999}"
}

brightness() { # brightness <name> <area>: mean brightness in thousandths
    convert "$work/shots/$1.png[$2]" -colorspace gray -format "%[fx:int(mean*1000)]" info: 2>/dev/null || echo 0
}

# poll <seconds> <name> <test...>: captures <name> until the test holds, for
# at most the given time (each round takes a capture, so at least one runs).
poll() {
    local limit=$(( SECONDS + $1 )) name="$2"
    shift 2
    while :; do
        shot "$name" && "$@" && return 0
        [ "$SECONDS" -ge "$limit" ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the Standalone ended"
        sleep 0.2
    done
}

# settle <seconds> <name> <area>: captures until the area shows the same in
# two captures in a row (flashes and fades have ended).
settle() {
    local limit=$(( SECONDS + $1 )) name="$2" area="$3"
    shot "$name" || return 1
    while :; do
        sleep 0.2
        cp "$work/shots/$name.png" "$work/shots/$name-previous.png"
        shot "$name" || return 1
        [ "$(changed "$name" "$name-previous" "$area")" -eq 0 ] && return 0
        [ "$SECONDS" -ge "$limit" ] && return 1
    done
}

more_than() { [ "$(changed "$1" "$2" "$3")" -gt "$4" ]; }   # more_than <a> <b> <area> <pixels>
at_most() { [ "$(changed "$1" "$2" "$3")" -le "$4" ]; }     # at_most <a> <b> <area> <pixels>

click() { xdotool mousemove --window "$window" $(( left + $1 )) $(( top + $2 )) click "${3:-1}"; }
rest_pointer() { xdotool mousemove --window "$window" $(( left + 448 )) $(( top + 58 )); }

#------------------------------------------------------------------------------
# The fresh window: the face has painted (many colours) and holds still.

colours_enough() { [ "$(convert "$work/shots/fresh.png" -format %k info: 2>/dev/null || echo 0)" -ge 64 ]; }
poll 60 fresh colours_enough || fail "the window never showed the face"
settle 30 fresh "896x528+0+0" || fail "the fresh window never held still"
keep fresh
find "$root/Factory" -name "*.tav" | grep -q . || fail "no factory presets under $root"

#------------------------------------------------------------------------------
# 1. A key right after the window shows, with no click before it.

fresh_body="$(brightness fresh "$body")"
dimmed() { [ "$(brightness bypass "$body")" -le $(( fresh_body * 35 / 100 )) ]; }
xdotool key b
poll 20 bypass dimmed ||
    fail "\"b\" right after the window showed did not dim the face (brightness $(brightness bypass "$body") of $fresh_body)"
settle 10 bypass "$body"
keep bypass
echo "\"b\" without a click first: the face dimmed from $fresh_body to $(brightness bypass "$body") thousandths"

xdotool key b
poll 20 bypass-off at_most bypass-off fresh "$body" 400 || fail "a second \"b\" did not bring the face back"

#------------------------------------------------------------------------------
# 2. The options and the tuning panel from their keys.

panel_step() { # panel_step <key> <area> <name>
    xdotool key "$1"
    poll 20 "$3" more_than "$3" fresh "$2" 20000 || fail "\"$1\" did not open the $3 panel ($(changed "$3" fresh "$2") pixels changed)"
    settle 10 "$3" "$2"
    keep "$3"
    echo "\"$1\" opened the $3 panel ($(changed "$3" fresh "$2") pixels changed)"
    xdotool key "$1"
    poll 20 "$3-closed" at_most "$3-closed" fresh "$2" 400 || fail "a second \"$1\" did not close the $3 panel"
}
panel_step i "$options_panel" options
panel_step g "$tuning_panel" tuning

#------------------------------------------------------------------------------
# 3. Loading from the preset menu, and stepping.

# The menu's rows: 28 pixels each below a 4-pixel inset, from y 55.
row_y() { echo $(( 55 + 4 + 28 * $1 + 14 )); }

# The menu scrolls ten rows at a time; the wheel takes it to its end, where
# "Save Preset" and "Delete Current Preset" are the last two visible rows.
scroll_menu_to_end() {
    local name="$1" limit=$(( SECONDS + 30 ))
    xdotool mousemove --window "$window" $(( left + 416 )) $(( top + $(row_y 4) ))
    shot "$name"
    while :; do
        cp "$work/shots/$name.png" "$work/shots/$name-previous.png"
        xdotool click --repeat 5 5
        settle 10 "$name" "$menu_area"
        [ "$(changed "$name" "$name-previous" "$menu_area")" -eq 0 ] && return 0
        [ "$SECONDS" -ge "$limit" ] && return 1
    done
}

menu_open() { more_than "$1" fresh "$menu_strip" 1500; }
menu_closed() { at_most "$1" fresh "$menu_strip" 200; }

click 416 32
poll 20 menu menu_open menu || fail "a click on the preset name did not open the menu"
settle 10 menu "$menu_area"
keep menu
echo "a click on the preset name opened the menu"

# Row 0 is the FACTORY header, row 1 "Default" (the current one), row 2
# the first factory preset after it.
click 300 "$(row_y 2)"
loaded() { menu_closed loaded && more_than loaded fresh "$bar_name" 300; }
rest_pointer
poll 20 loaded loaded || fail "a click on the menu's third row did not load a preset and close the menu"
settle 10 loaded "896x528+0+0"
keep loaded
echo "a click on a factory preset's row loaded it: the bar's name changed ($(changed loaded fresh "$bar_name") pixels)"

xdotool key shift+Right
poll 20 stepped more_than stepped loaded "$bar_name" 300 || fail "Shift+Right did not change the preset name in the bar"
settle 10 stepped "896x528+0+0"
keep stepped
echo "Shift+Right stepped to the next preset ($(changed stepped loaded "$bar_name") pixels of the name changed)"

#------------------------------------------------------------------------------
# 4. Saving and deleting a user preset through the menu.

saved_name="Flow Check"
saved_file="$root/User/$saved_name.tav"

# The values of a preset file as "id value" lines, without bypass (a preset
# never carries it into the window).
param_rows() { grep -o '<PARAM id="[^"]*" value="[^"]*"' "$1" | grep -v '"bypassOn"' | sed 's/<PARAM id="\([^"]*\)" value="\([^"]*\)"/\1 \2/' | sort; }

# same_values <a> <b>: the same ids with the same values, up to the last bits
# of a float (a value goes through the parameter's normalised form and back).
same_values() {
    awk 'NR == FNR { want[$1] = $2; n++; next }
         { if (!($1 in want)) exit 1; d = want[$1] - $2; if (d < 0) d = -d; m = $2 < 0 ? -$2 : $2
           if (d > 1e-5 * (m > 1 ? m : 1)) exit 1; seen++ }
         END { exit !(seen == n && n > 0) }' <(param_rows "$1") <(param_rows "$2")
}

# menu_command <step> <row> <capture before> <row's text>: opens the menu,
# scrolls it to its end and clicks that visible row, which opens a dialog
# over the face; captures <step>-menu and <step>-dialog.
menu_command() {
    click 416 32
    poll 20 "$1-menu" menu_open "$1-menu" || fail "a click on the preset name did not open the menu for \"$4\""
    scroll_menu_to_end "$1-menu" || fail "the menu did not come to rest at its end"
    keep "$1-menu"

    click 300 "$(row_y "$2")"
    rest_pointer
    poll 20 "$1-dialog" more_than "$1-dialog" "$3" "896x528+0+0" 20000 || fail "\"$4\" opened no dialog"
    settle 10 "$1-dialog" "896x528+0+0"
    keep "$1-dialog"
}

menu_command save 8 stepped "Save Preset"

xdotool type --delay 20 "$saved_name"
xdotool key Return
file_written() { [ -s "$saved_file" ]; }
poll 20 saved file_written || fail "no preset file $saved_file after the name and Return"
poll 20 saved at_most saved stepped "$body" 2000 || fail "the save dialog did not close"
settle 10 saved "896x528+0+0"
keep saved
echo "\"Save Preset\", \"$saved_name\" and Return wrote $saved_file"

# The new preset holds the live values: those of the preset stepped to, a
# factory preset other than Default.
match=""
for factory in "$root"/Factory/*.tav; do
    if same_values "$factory" "$saved_file"; then
        match="$(basename "$factory" .tav)"
        break
    fi
done
[ -n "$match" ] || fail "the saved preset holds the values of no factory preset"
[ "$match" != "Default" ] || fail "the saved preset holds Default's values: nothing was loaded"
echo "the saved preset holds the values of the factory preset \"$match\""
[ "$(param_rows "$saved_file" | wc -l)" -ge 17 ] || fail "the saved preset holds too few values"

menu_command delete 9 saved "Delete Current Preset"

xdotool key Return
file_gone() { [ ! -e "$saved_file" ]; }
poll 20 deleted file_gone || fail "$saved_file is still there after the confirmation"
# The active set falls back to "Default": the bar reads as it did at first.
poll 20 deleted at_most deleted fresh "$bar_name" 100 || fail "the bar does not show Default after the delete"
settle 10 deleted "896x528+0+0"
keep deleted
echo "\"Delete Current Preset\" and Return removed the file; the bar shows Default again"

#------------------------------------------------------------------------------
# 5. A turned knob, and "Reset to default" from A's state menu.

rest_pointer
settle 10 before-turn "$knob"
xdotool mousemove --window "$window" $(( left + 256 )) $(( top + 216 )) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $(( left + 256 )) $(( top + 216 - step * 10 ))
done
xdotool mouseup 1
rest_pointer
poll 20 turned more_than turned before-turn "$knob" 500 || fail "a drag on FREQ LOW did not turn it"
settle 10 turned "$knob"
keep turned
echo "a drag turned FREQ LOW ($(changed turned before-turn "$knob") pixels changed)"

# The state menu: four 32-pixel rows in a flat grey card that opens under
# the button; its top edge is found in the button's column.
state_menu_top() { # state_menu_top <name> <x>: the card's top edge below the top bar, or nothing
    local y
    y="$(convert "$work/shots/$1.png" -crop "1x120+$2+50" +repage txt:- 2>/dev/null | grep -m 1 '#383838' | cut -d, -f2 | cut -d: -f1)"
    [ -n "$y" ] && echo $(( 50 + y ))
}
state_menu_shown() { [ -n "$(state_menu_top state-menu 689)" ]; }

click 689 32 3
poll 20 state-menu state_menu_shown || fail "a right-click on A opened no state menu"
settle 10 state-menu "$state_menu"
keep state-menu
menu_top="$(state_menu_top state-menu 689)"

click 689 $(( menu_top + 3 * 32 + 16 ))
rest_pointer
poll 20 reset at_most reset fresh "$knob" 150 ||
    fail "\"Reset to default\" did not bring FREQ LOW back ($(changed reset fresh "$knob") pixels differ from the fresh window)"
poll 20 reset at_most reset turned "$state_menu" 3000 || fail "the state menu did not close"
settle 10 reset "896x528+0+0"
keep reset
echo "\"Reset to default\" on A brought FREQ LOW back to the fresh window's picture"

#------------------------------------------------------------------------------
# 6. SIGINT ends it cleanly.

kill -INT "$pid"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the Standalone did not end within 30 s of SIGINT"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the Standalone ended with $status after SIGINT"
echo "SIGINT ended the Standalone with exit code 0"
exit 0
