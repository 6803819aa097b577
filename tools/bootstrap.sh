#!/usr/bin/env bash
# Sets up a Debian 12 machine for Morlith and builds it.
#
#   tools/bootstrap.sh run    install, build, start the Standalone
#   tools/bootstrap.sh test   install, build everything, run every test
#   tools/bootstrap.sh build  install and build only
#
# Safe to run again; uses sudo when not run as root.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mode="${1:-build}"
build_dir="${MORLITH_BUILD_DIR:-$here/build}"
source "$here/tools/build-jobs.sh"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
    build-essential cmake pkg-config git patch
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libxtst-dev
    libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool imagemagick x11-utils desktop-file-utils
    ardour
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    # The fonts come from the npm registry; a machine that already has node
    # and npm keeps its own, others get Debian's.
    if [ -f package-lock.json ] && ! command -v npm >/dev/null 2>&1; then
        missing+=(nodejs npm)
    fi
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
    if [ -f package-lock.json ]; then
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
    fi
}

configure_and_build() {
    local dir="$1"; shift
    cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$(morlith_build_jobs)"
}

case "$mode" in
    build)
        install_packages
        configure_and_build "$build_dir"
        ;;
    run)
        install_packages
        configure_and_build "$build_dir"
        exec "$build_dir/plugin/Morlith_artefacts/Release/Standalone/Morlith"
        ;;
    test)
        install_packages
        exec "$here/tools/run-tests.sh" "$build_dir"
        ;;
    *)
        echo "usage: $0 run|test|build" >&2
        exit 2
        ;;
esac
