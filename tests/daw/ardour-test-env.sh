# The set-up every Ardour test shares; sourced by run-ardour-session.sh and
# run-ardour-install-scan.sh after they set ardour_lua and scanner.
#
# Reports the test skipped (exit 77) when Ardour's programs are not installed.
# Otherwise makes a temporary folder, removed at the end, and points HOME, the
# XDG folders and the plug-in's preset root into it, so that nothing Ardour or
# the plug-in writes lands anywhere else; $work is that folder.

for program in "$ardour_lua" "$scanner"; do
    if [ ! -x "$program" ]; then
        echo "SKIPPED: Ardour 7 is not installed ($program not found); install Debian's package ardour."
        exit 77
    fi
done

# Without symbolic links in it: Ardour names a plug-in's cache file after the
# module's path as it finds it, and the scanner must be given the same path.
work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-ardour.XXXXXX")"
work="$(cd -P "$work" && pwd)"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export MORLITH_PRESET_ROOT="$work/presets"
unset VST3_PATH
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$MORLITH_PRESET_ROOT"

# The Linux module inside a VST3 bundle.
bundle_module() {
    local modules=("$1"/Contents/*-linux/Morlith.so)
    [ -f "${modules[0]}" ] || { echo "no Linux module in $1" >&2; return 1; }
    printf '%s\n' "${modules[0]}"
}

# Indexes one bundle with Ardour's VST3 scanner, as Ardour does for each bundle
# it finds on its VST3 search path, and checks that a cache file was written.
scan_vst3_bundle() {
    local bundle="$1" module
    module="$(bundle_module "$bundle")" || return 1
    # Outside its GUI, Ardour reads plug-ins only from its cache, and takes a
    # cache file only when it is newer than the module, to the second. A module
    # made or copied just now would look newer; date it back so that the scan
    # written now counts.
    touch -m -d "@$(( $(date +%s) - 10 ))" "$module"

    echo "== ardour-vst3-scanner $bundle"
    if ! LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
            timeout -k 5 60 "$scanner" -f "$bundle" >"$work/scan.log" 2>&1; then
        cat "$work/scan.log"
        echo "the VST3 scanner failed on $bundle" >&2
        return 1
    fi
    if ! ls "$XDG_CACHE_HOME"/ardour7/vst/*.v3i >/dev/null 2>&1; then
        cat "$work/scan.log"
        echo "the VST3 scanner wrote no cache file" >&2
        return 1
    fi
}

# Runs an ardour7-lua script with a time limit and shows its output without
# Ardour's own chatter (info lines and its event loop's notes). Fails when the
# script does not end normally or does not print its last line, $1.
run_ardour_lua() {
    local last_line="$1" seconds="$2" status=0
    shift 2
    timeout -k 5 "$seconds" "$ardour_lua" -X "$@" </dev/null >"$work/lua.log" 2>&1 || status=$?
    grep -v -E '^\[Info\]|call-slot|^Butler drops pool trash' "$work/lua.log" || true

    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "ardour7-lua did not finish within $seconds s" >&2
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "ardour7-lua ended with status $status" >&2
        return 1
    fi
    # luasession reports a script error with a status of its own; make sure
    # the script reached its end.
    grep -q "^$last_line\$" "$work/lua.log" || {
        echo "the Lua script did not finish" >&2
        return 1
    }
}
