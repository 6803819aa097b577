#!/usr/bin/env bash
# Builds the 64-bit Windows VST3 module of Morlith with Debian's MinGW-w64 and checks it under
# Wine against the Linux module:
#   1. set-up: cross compiler, Wine, static libpng/libjpeg (tools/windows/build-deps.sh)
#   2. the Windows module and the Windows build of the VST3 host tests (build-win/)
#   3. the Linux module and host tests (build/; tools/bootstrap.sh sets it up first when it is
#      missing): the plug-in's in-process output for the host comparison, and what the Linux
#      module shows a host (parameter texts, state)
#   4. the host tests under Wine (fresh prefix, virtual display), compared with the reference,
#      on the module as `cmake --install` puts it into the prefix's C:\Program Files\Common Files\VST3
#
# Usage: tools/windows/build-and-test.sh [--build-only]
# Environment:
#   MORLITH_BUILD_DIR      Linux build folder (default: build)
#   MORLITH_WIN_BUILD_DIR  Windows build folder (default: build-win)
#   MORLITH_WIN_JOBS       parallel compile jobs (default: cores, at most one per 2 GB of free memory)
#   MORLITH_WINE_TIMEOUT   seconds for the Wine test run (default: 600)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
linux_build="${MORLITH_BUILD_DIR:-$repo/build}"
win_build="${MORLITH_WIN_BUILD_DIR:-$repo/build-win}"
wine_timeout="${MORLITH_WINE_TIMEOUT:-600}"
build_only=0
[[ ${1:-} == --build-only ]] && build_only=1

source "$repo/tools/build-jobs.sh"
jobs="${MORLITH_WIN_JOBS:-$(morlith_build_jobs)}"

module_rel=plugin/Morlith_artefacts/Release/VST3/Morlith.vst3
win_module="$win_build/$module_rel/Contents/x86_64-win/Morlith.vst3"
win_tests="$win_build/tests/host/MorlithHostTests_artefacts/Release/MorlithHostTests.exe"
win_reference_writer="$win_build/tests/host/MorlithHostReference.exe"
linux_tests="$linux_build/tests/host/MorlithHostTests_artefacts/Release/MorlithHostTests"
linux_reference_writer="$linux_build/tests/host/MorlithHostReference"
results="$win_build/wine-test"

log() { printf '\n== %s\n' "$*"; }
declare -a timings=()
timed() {
    local name="$1" start status=0
    shift
    start=$(date +%s%N)
    "$@" || status=$?
    timings+=("$(awk -v n="$name" -v d="$(( $(date +%s%N) - start ))" 'BEGIN { printf "%-36s %7.1f s", n, d / 1e9 }')")
    return "$status"
}
print_timings() {
    log "Timings"
    printf '%s\n' "${timings[@]}"
}
trap print_timings EXIT

# --- 1. set-up -------------------------------------------------------------------------
log "Set-up: packages and the static image libraries for Windows"
deps_out="$(mktemp)"
timed "set-up (packages, libpng, libjpeg)" "$here/build-deps.sh" >"$deps_out"
deps_prefix="$(tail -n 1 "$deps_out")"
rm -f "$deps_out"
echo "libraries in $deps_prefix"

# A machine without the Linux build gets the project's own set-up and build first: its
# packages, the fonts from npm that both builds embed, and the Linux build folder.
if [[ ! -f $linux_build/CMakeCache.txt || ! -d $repo/node_modules ]]; then
    log "Linux set-up and build (tools/bootstrap.sh build)"
    timed "Linux set-up and build" env MORLITH_BUILD_DIR="$linux_build" "$repo/tools/bootstrap.sh" build
fi

# --- 2. the Windows module ---------------------------------------------------------------
configure_windows() {
    local toolchain=()
    # The toolchain is read only when a build folder is first configured.
    if [[ ! -f $win_build/CMakeCache.txt ]]; then
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake")
    elif ! grep -q "^CMAKE_TOOLCHAIN_FILE:.*mingw-w64-x86_64.cmake" "$win_build/CMakeCache.txt"; then
        echo "$win_build was configured without the Windows toolchain; remove it first" >&2
        return 1
    fi
    cmake -S "$repo" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" \
        -DMORLITH_WIN_DEPS_PREFIX="$deps_prefix" >/dev/null
    cmake --build "$win_build" -j "$jobs" --target Morlith_VST3 MorlithHostTests MorlithHostReference
}

# Windows system DLLs the module may import; the C and C++ runtimes are linked in statically.
system_dlls=(advapi32 comctl32 comdlg32 crypt32 d2d1 dwmapi dwrite dxgi gdi32 imm32 kernel32
             msvcrt ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 usp10 uxtheme
             version wininet winmm winspool ws2_32 wsock32)

check_imports() {
    local file="$1" dll bad=0
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print tolower($3) }'); do
        if [[ " ${system_dlls[*]} " == *" ${dll%.dll} "* ]]; then
            echo "  imports $dll"
        else
            echo "  imports $dll: not a Windows system DLL" >&2
            bad=1
        fi
    done
    return "$bad"
}

# The module's VST3 wrapper has to be compiled from the patched framework files
# (cmake/JucePatches.cmake, docs/development.md): the patched headers from build-win/juce-patched,
# the wrapper's own source from the module copy in build-win/juce-patched-modules. The host tests'
# allocation count that shows the header's difference runs on Linux only, so here the build's own
# records are read: the wrapper object in the build graph and the files its compilation read.
check_patched_wrapper() {
    local object deps all_deps patch changed read_from bad=0
    # The object the build graph has now; one from an older configuration may lie beside it.
    object="$(ninja -C "$win_build" -t targets all |
              sed -n 's|^\(plugin/CMakeFiles/Morlith_VST3\.dir/.*/juce_audio_plugin_client_VST3\.cpp\.obj\): .*|\1|p')"
    [[ -n $object ]] || { echo "no VST3 wrapper object in $win_build" >&2; return 1; }
    deps="$(ninja -C "$win_build" -t deps "$object")"
    all_deps="$(ninja -C "$win_build" -t deps)"
    for patch in "$repo"/cmake/juce-patches/*.patch; do
        changed="$(sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "$patch")"
        if [[ $changed == *.h ]]; then
            # A header that the wrapper includes by its path below the modules folder.
            if grep -q "juce-patched/$changed\$" <<<"$deps"; then
                echo "  VST3 wrapper compiled against the patched $changed"
            else
                echo "  the VST3 wrapper was not compiled against $win_build/juce-patched/$changed ($(basename "$patch"); configured with -DMORLITH_PATCH_JUCE=OFF?)" >&2
                bad=1
            fi
        elif [[ $changed == juce_audio_plugin_client/* ]]; then
            # A file of the wrapper's own translation unit: read from the module copy, and from
            # nowhere else.
            read_from="$(grep "/$changed\$" <<<"$deps" || true)"
            if [[ -n $read_from ]] && ! grep -vq "/juce-patched-modules/$changed\$" <<<"$read_from"; then
                echo "  VST3 wrapper compiled from the patched $changed"
            else
                echo "  the VST3 wrapper was not compiled from $win_build/juce-patched-modules/$changed ($(basename "$patch"); configured with -DMORLITH_PATCH_JUCE=OFF?)" >&2
                bad=1
            fi
        elif grep -q "juce-patched-modules/$changed\$" <<<"$all_deps"; then
            # The other module patches are Linux's own (the X11 windowing code).
            echo "  the Windows build compiled the patched $changed, which is Linux's own ($(basename "$patch"))" >&2
            bad=1
        else
            echo "  $changed: Linux's own, left out of the Windows build"
        fi
    done
    return "$bad"
}

log "Windows module (build-win, $jobs jobs)"
timed "Windows module and host tests" configure_windows
echo "module: $win_module"
check_imports "$win_module"
check_patched_wrapper
exports="$(x86_64-w64-mingw32-objdump -p "$win_module")"
[[ $exports == *GetPluginFactory* ]] || { echo "the module exports no GetPluginFactory" >&2; exit 1; }

if ((build_only)); then
    exit 0
fi

# --- 3. the Linux reference --------------------------------------------------------------
linux_home="$(mktemp -d)"
wine_prefix="$(mktemp -d)"
cleanup() {
    if [[ -n ${wine_prefix:-} && -d $wine_prefix ]]; then
        WINEPREFIX="$wine_prefix" timeout 30 wineserver -k 2>/dev/null || true
        rm -rf "$wine_prefix"
    fi
    rm -rf "$linux_home"
    print_timings
}
trap cleanup EXIT

build_linux_reference() {
    cmake -S "$repo" -B "$linux_build" >/dev/null # picks up targets added since it was configured
    cmake --build "$linux_build" -j "$jobs" --target Morlith_VST3 MorlithHostTests MorlithHostReference
}

record_linux_reference() {
    mkdir -p "$results"
    # Preset folders of their own, never the user's.
    HOME="$linux_home" XDG_CONFIG_HOME="$linux_home/.config" \
        "$linux_reference_writer" "$results/linux-in-process.output"
    HOME="$linux_home" XDG_CONFIG_HOME="$linux_home/.config" \
    MORLITH_HOST_REFERENCE_FILE="$results/linux-in-process.output" \
    MORLITH_VST3_REFERENCE_OUT="$results/linux.reference" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$linux_tests" --gtest_brief=1 --gtest_filter='Vst3Host.*:Vst3HostDialogText.*'
}

log "Linux module and its reference run (build)"
timed "Linux module and host tests" build_linux_reference
timed "Linux reference run" record_linux_reference

# --- 4. under Wine -----------------------------------------------------------------------
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[[ -x $wine ]] || { echo "no wine64 (package wine64)" >&2; exit 1; }
PATH="$PATH:$(dirname "$wine")"
export PATH
export WINEPREFIX="$wine_prefix" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / "\\\\")"; }

wine_boot() {
    xvfb-run -a -s "-screen 0 1280x1024x24" timeout --kill-after=10 120 "$wine" wineboot --init
    timeout 60 wineserver -w
}

# Where Windows hosts look for VST3 bundles, and the module inside the installed one.
common_files_windows='C:\Program Files\Common Files'
installed_module_windows="$common_files_windows\VST3\Morlith.vst3\Contents\x86_64-win\Morlith.vst3"

wine_install() {
    local common_files="$WINEPREFIX/drive_c/Program Files/Common Files"
    cmake --install "$win_build" --component vst3 --prefix "$common_files"
    cmp "$win_module" "$common_files/VST3/Morlith.vst3/Contents/x86_64-win/Morlith.vst3"
}

wine_tests() {
    rm -f "$results/window.png" "$results/windows-in-process.output"
    # The Windows build's own in-process output: the module must match it exactly.
    xvfb-run -a -s "-screen 0 1280x1024x24" timeout --kill-after=10 "$wine_timeout" \
        "$wine" "$win_reference_writer" "$(windows_path "$results/windows-in-process.output")"
    MORLITH_VST3_MODULE="$installed_module_windows" \
    MORLITH_VST3_REFERENCE_IN="$(windows_path "$results/linux.reference")" \
    MORLITH_HOST_REFERENCE_FILE="$(windows_path "$results/windows-in-process.output")" \
    MORLITH_HOST_LINUX_REFERENCE_FILE="$(windows_path "$results/linux-in-process.output")" \
    MORLITH_VST3_WINDOW_SNAPSHOT="$(windows_path "$results/window.png")" \
        xvfb-run -a -s "-screen 0 1280x1024x24" \
        timeout --kill-after=10 "$wine_timeout" "$wine" "$win_tests" 2>&1 | tee "$results/wine-host-tests.log"
}

log "Host tests under Wine ($("$wine" --version), prefix $WINEPREFIX)"
timed "Wine prefix" wine_boot >/dev/null 2>&1
timed "install into the Wine prefix" wine_install
timed "Wine host tests" wine_tests
[[ -f $results/window.png ]] && echo "picture of the plug-in window: $results/window.png"
echo "Windows module: $win_module"
