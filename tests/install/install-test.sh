#!/usr/bin/env bash
# `cmake --install` of a finished build, into temporary folders only:
#   - the layout: the bundle in <prefix>/lib/vst3/Morlith.vst3 exactly as the
#     build made it, the Standalone in <prefix>/bin, its desktop entry (valid,
#     starting the installed program) and its icon at every size it names;
#   - a second install over a bundle that holds files of an older build leaves
#     none of them;
#   - each component installs its own files only;
#   - MORLITH_VST3_INSTALL_DIR when installing (absolute, relative to the
#     prefix, or from ~), the per-user form of the README, DESTDIR;
#   - a ~ without HOME is refused and installs nothing.
#
#   tests/install/install-test.sh <cmake> <build folder> <built Morlith.vst3> <built Standalone>
set -euo pipefail

if [ "$#" -ne 4 ]; then
    echo "usage: $0 <cmake> <build folder> <built Morlith.vst3> <built Standalone>" >&2
    exit 2
fi
cmake="$1" build="$2" built_bundle="$3" built_app="$4"
app_id=com.tavrin.Morlith
icon_sizes=(256 128 64 48)

work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

install_into() { # <log name> [cmake --install options...]
    local log="$work/$1.log"
    shift
    "$cmake" --install "$build" "$@" >"$log" 2>&1 || { cat "$log"; fail "cmake --install $*"; return 1; }
}

files_under() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }

# The bundle at $1 is the built one: the same files, byte for byte, and
# nothing else.
check_bundle() {
    local bundle="$1"
    [ -d "$bundle" ] || { fail "no bundle at $bundle"; return; }
    if ! diff -r "$built_bundle" "$bundle" >"$work/bundle.diff"; then
        cat "$work/bundle.diff"; fail "the installed bundle $bundle differs from the built one"
    fi
    [ "$(files_under "$bundle")" = "Contents/x86_64-linux/Morlith.so" ] \
        || fail "the bundle holds $(files_under "$bundle" | tr '\n' ' '), not only Contents/x86_64-linux/Morlith.so"
    nm -D --defined-only "$bundle/Contents/x86_64-linux/Morlith.so" | grep -w GetPluginFactory >/dev/null \
        || fail "the installed module exports no GetPluginFactory"
}

png_size() { # width x height from the PNG header
    local header
    header="$(od -An -tx1 -N24 "$1" | tr -d ' \n')"
    [ "${header:0:16}" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
    echo "$((16#${header:32:8})) x $((16#${header:40:8}))"
}

# The Standalone under the prefix $1, with the desktop entry naming $2 as the
# program it starts.
check_standalone() {
    local prefix="$1" exec_line="$2" entry="$1/share/applications/$app_id.desktop"
    cmp -s "$built_app" "$prefix/bin/Morlith" || fail "$prefix/bin/Morlith is not the built Standalone"
    [ -x "$prefix/bin/Morlith" ] || fail "$prefix/bin/Morlith is not executable"
    [ -f "$entry" ] || { fail "no desktop entry at $entry"; return; }
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
    else
        echo "note: desktop-file-validate is missing (package desktop-file-utils); the entry is checked by its keys only"
    fi
    grep -qx "Exec=$exec_line" "$entry" || fail "the desktop entry starts $(grep '^Exec=' "$entry"), not $exec_line"
    grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry names $(grep '^Icon=' "$entry"), not $app_id"
    grep -qx "Type=Application" "$entry" || fail "the desktop entry is not of type Application"
    grep -qx "Name=Morlith" "$entry" || fail "the desktop entry is not named Morlith"
    local size
    for size in "${icon_sizes[@]}"; do
        local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        [ -f "$icon" ] || { fail "no icon at $icon"; continue; }
        [ "$(png_size "$icon")" = "$size x $size" ] || fail "$icon is $(png_size "$icon"), not $size x $size"
    done
}

# The whole set of installed files, relative to the prefix.
expected_files() {
    files_under "$built_bundle" | sed 's|^|lib/vst3/Morlith.vst3/|'
    echo bin/Morlith
    echo "share/applications/$app_id.desktop"
    local size
    for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
}

echo "== the default layout"
prefix="$work/prefix"
if install_into first --prefix "$prefix"; then
    check_bundle "$prefix/lib/vst3/Morlith.vst3"
    check_standalone "$prefix" "$prefix/bin/Morlith"
    [ "$(files_under "$prefix")" = "$(expected_files | sort)" ] || {
        diff <(expected_files | sort) <(files_under "$prefix") || true
        fail "the install holds other files than the bundle, the Standalone, its entry and icons"
    }
fi

echo "== a second install over an older bundle"
old="$prefix/lib/vst3/Morlith.vst3/Contents"
mkdir -p "$old/i386-linux" "$old/Resources"
echo "older module" >"$old/i386-linux/Morlith.so"
echo "{}" >"$old/Resources/moduleinfo.json"
echo "older module" >"$old/x86_64-linux/Morlith.so"
touch -d "2030-01-01" "$old/x86_64-linux/Morlith.so" # newer than the build: no copy may be skipped as up to date
if install_into second --prefix "$prefix"; then
    check_bundle "$prefix/lib/vst3/Morlith.vst3"
    grep -q "Removing the earlier bundle" "$work/second.log" || fail "the second install did not say it removed the earlier bundle"
fi

echo "== one component at a time"
if install_into vst3-only --prefix "$work/vst3-only" --component vst3; then
    [ "$(files_under "$work/vst3-only")" = "$(files_under "$built_bundle" | sed 's|^|lib/vst3/Morlith.vst3/|')" ] \
        || fail "component vst3 installs $(files_under "$work/vst3-only" | tr '\n' ' ')"
fi
if install_into standalone-only --prefix "$work/standalone-only" --component standalone; then
    check_standalone "$work/standalone-only" "$work/standalone-only/bin/Morlith"
    [ ! -e "$work/standalone-only/lib" ] || fail "component standalone installs the bundle too"
fi

echo "== the VST3 folder given when installing"
if MORLITH_VST3_INSTALL_DIR="$work/elsewhere" install_into absolute --prefix "$work/p-absolute" --component vst3; then
    check_bundle "$work/elsewhere/Morlith.vst3"
    [ ! -e "$work/p-absolute" ] || fail "an absolute VST3 folder still installs under the prefix"
fi
if MORLITH_VST3_INSTALL_DIR=plugins/vst3 install_into relative --prefix "$work/p-relative" --component vst3; then
    check_bundle "$work/p-relative/plugins/vst3/Morlith.vst3"
fi
# The README's per-user form, in a temporary home folder; and a ~ that the
# shell left alone (quoted) is the home folder too.
before=$failures
(
    export HOME="$work/home"
    mkdir -p "$HOME"
    if MORLITH_VST3_INSTALL_DIR=~/.vst3 install_into per-user --prefix ~/.local; then
        check_bundle "$HOME/.vst3/Morlith.vst3"
        check_standalone "$HOME/.local" "$HOME/.local/bin/Morlith"
        [ ! -e "$HOME/.local/lib" ] || fail "the per-user install put a bundle under ~/.local too"
    fi
    rm -rf "$HOME/.vst3"
    # shellcheck disable=SC2088 # the ~ is meant for the install step, not the shell
    if MORLITH_VST3_INSTALL_DIR='~/.vst3' install_into quoted-tilde --prefix ~/.local --component vst3; then
        check_bundle "$HOME/.vst3/Morlith.vst3"
    fi
    exit $((failures - before))
) || failures=$((failures + $?))

echo "== a prefix with a space, and DESTDIR"
if install_into spaced --prefix "$work/with space" --component standalone; then
    check_standalone "$work/with space" "\"$work/with space/bin/Morlith\""
fi
if DESTDIR="$work/stage" install_into destdir --prefix /usr/local; then
    check_bundle "$work/stage/usr/local/lib/vst3/Morlith.vst3"
    check_standalone "$work/stage/usr/local" /usr/local/bin/Morlith
fi
echo stale >"$work/stage/usr/local/lib/vst3/Morlith.vst3/stale"
if DESTDIR="$work/stage" install_into destdir-again --prefix /usr/local --component vst3; then
    check_bundle "$work/stage/usr/local/lib/vst3/Morlith.vst3"
fi

echo "== a ~ without a home folder"
if env -u HOME MORLITH_VST3_INSTALL_DIR='~/.vst3' "$cmake" --install "$build" --prefix "$work/no-home" --component vst3 \
        >"$work/no-home.log" 2>&1; then
    fail "an install into ~/.vst3 without HOME succeeded"
fi
grep -q "starts with ~, but HOME is not set" "$work/no-home.log" || { cat "$work/no-home.log"; fail "no clear refusal of ~ without HOME"; }
[ ! -e "$work/no-home" ] || fail "the refused install wrote $(files_under "$work/no-home" | tr '\n' ' ')"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "every install as expected"
