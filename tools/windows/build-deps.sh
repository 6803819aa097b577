#!/usr/bin/env bash
# Sets up what the Windows x64 build needs on a Debian bookworm machine:
#  - Debian's MinGW-w64 cross compiler (POSIX thread model), its zlib, GoogleTest's sources,
#    Wine and Xvfb;
#  - static libpng and libjpeg for the target, built from Debian's own source packages
#    into a prefix that later runs reuse.
#
# Usage: tools/windows/build-deps.sh            (prints the prefix on its last line)
# Environment:
#   MORLITH_WIN_DEPS_PREFIX  where the libraries go
#                            (default: ${XDG_CACHE_HOME:-$HOME/.cache}/morlith/mingw-w64-x86_64)
#   MORLITH_WIN_DEPS_JOBS    parallel jobs (default: nproc)
#
# Idempotent: packages already installed are not installed again, and a library whose
# stamp matches its source version and the compiler is not built again.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
prefix="${MORLITH_WIN_DEPS_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/morlith/mingw-w64-x86_64}"
jobs="${MORLITH_WIN_DEPS_JOBS:-$(nproc)}"
triple=x86_64-w64-mingw32
# Raise when the way the libraries are built changes, so existing prefixes are rebuilt.
recipe=3

# Source package name -> the binary package whose version it must match.
source_packages=(libpng1.6 libjpeg-turbo)
declare -A version_of_binary=([libpng1.6]=libpng-dev [libjpeg-turbo]=libjpeg62-turbo-dev)

host_packages=(g++-mingw-w64-x86-64-posix mingw-w64 libz-mingw-w64-dev wine64 xvfb xauth
               dpkg-dev patch cmake ninja-build juce-modules-source googletest)

log() { printf '[build-deps] %s\n' "$*" >&2; }

if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
    as_root() { log "needs root: $*"; exit 1; }
elif [[ $(id -u) -ne 0 ]]; then
    as_root() { sudo "$@"; }
else
    as_root() { "$@"; }
fi

# --- 1. Debian packages ---------------------------------------------------------------
install_host_packages() {
    local missing=() p
    for p in "${host_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        log "installing ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
    fi
}

# --- 2. deb-src entries matching the machine's deb entries ------------------------------
# Every enabled "deb" entry of this release gets a "deb-src" twin with the same archive,
# suite, components and options, in one deb822 file (deb-src-twins.sh says how). Earlier
# versions of this script wrote a one-line file beside it, which apt refuses when the
# machine lists an archive in both formats; it is taken out.
src_sources=/etc/apt/sources.list.d/morlith-deb-src.sources
old_src_list=/etc/apt/sources.list.d/morlith-deb-src.list

# Runs before anything asks apt: with that file in place apt may refuse to read its
# sources at all.
old_twins_removed=0
remove_old_twins() {
    if [[ -e $old_src_list ]]; then
        log "removing $old_src_list, written by an earlier version of this script"
        as_root rm -f "$old_src_list"
        old_twins_removed=1
    fi
}

deb_src_ready=0
enable_deb_src() {
    ((deb_src_ready)) && return
    deb_src_ready=1
    local codename twins changed=0 tmp
    # shellcheck disable=SC1091
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    [[ -n $codename ]] || { log "cannot tell the Debian release from /etc/os-release"; exit 1; }
    if ((old_twins_removed)); then
        changed=1
    fi
    twins="$("$here/deb-src-twins.sh" --skip "$src_sources" --skip "$old_src_list" "$codename")"
    if [[ -n $twins ]]; then
        tmp="$(mktemp)"
        printf '# deb-src twins of this machine'"'"'s deb entries (tools/windows/build-deps.sh)\n\n%s\n' "$twins" >"$tmp"
        cmp -s "$tmp" "$src_sources" 2>/dev/null || { as_root install -m 644 "$tmp" "$src_sources"; changed=1; }
        rm -f "$tmp"
    elif [[ -e $src_sources ]]; then
        # Every component has a deb-src entry of the machine's own.
        as_root rm -f "$src_sources"
        changed=1
    fi
    if ((changed)) || [[ -z "$(apt-cache showsrc "${source_packages[0]}" 2>/dev/null)" ]]; then
        log "apt-get update for the deb-src entries"
        if ! as_root apt-get update -qq; then
            # Never leave the machine's apt unable to read its sources.
            as_root rm -f "$src_sources"
            as_root apt-get update -qq || true
            log "apt-get update failed with the deb-src entries written to $src_sources (above);"
            log "they have been taken out again. The Windows build needs the sources of"
            log "${source_packages[*]}: add deb-src entries for this release by hand, or fix the"
            log "error apt reports, and run this again."
            exit 1
        fi
    fi
    [[ -n "$(apt-cache showsrc "${source_packages[0]}" 2>/dev/null)" ]] ||
        { log "apt knows no source of ${source_packages[0]} even with deb-src entries; cannot build it"; exit 1; }
}

# --- 3. libpng and libjpeg -------------------------------------------------------------
compiler_id() { echo "gcc-mingw-w64-x86-64-posix $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"; }

# The version a fresh install of the matching binary package gets, so the Windows build
# decodes images with the same library release as the Linux build.
wanted_version() {
    apt-cache policy "${version_of_binary[$1]}" | awk '/Candidate:/ { print $2 }'
}

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
              -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
              -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DMORLITH_WIN_DEPS_PREFIX="$prefix")

build_libpng1.6() {
    local src="$1"
    cmake -S "$src" -B "$src/build-win" "${cmake_common[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
        -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" >&2
    cmake --build "$src/build-win" -j "$jobs" >&2
    cmake --install "$src/build-win" >&2
}

build_libjpeg-turbo() {
    local src="$1"
    # WITH_SIMD=OFF: the SIMD kernels need NASM, and image decoding is not on the audio path.
    cmake -S "$src" -B "$src/build-win" "${cmake_common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JPEG8=OFF -DWITH_ARITH_ENC=ON -DWITH_ARITH_DEC=ON >&2
    cmake --build "$src/build-win" -j "$jobs" --target jpeg-static >&2
    # Install only the library and its headers (the tools are not built).
    install -d "$prefix/lib" "$prefix/include"
    install -m 644 "$src/build-win/libjpeg.a" "$prefix/lib/libjpeg.a"
    # jpegint.h as in Debian's libjpeg62-turbo-dev: JUCE's loader asks for the internals.
    install -m 644 "$src/jpeglib.h" "$src/jerror.h" "$src/jmorecfg.h" "$src/jpegint.h" \
        "$src/build-win/jconfig.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own and, with MinGW, names
    # jpeglibNamespace::boolean. The Windows jconfig.h skips its typedef when rpcndr.h (which
    # windows.h pulls in) already made a global one; in C++ declare it in the including
    # scope too. Same type (unsigned char), so nothing changes for the compiled library.
    sed -i 's|^#ifndef __RPCNDR_H__ .*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' \
        "$prefix/include/jconfig.h"
    grep -q 'defined(__cplusplus)' "$prefix/include/jconfig.h" ||
        { log "jconfig.h has no boolean guard to adjust"; exit 1; }
}

# Fetches the source of $1 into the current folder: the wanted version first, then the other
# versions the deb-src entries list, newest first (a mirror may lack the newest revision's
# files). Prints the version it got.
fetch_source() {
    local pkg="$1" wanted="$2" v
    for v in "$wanted" $(apt-cache showsrc "$pkg" | awk -v w="$wanted" '/^Version:/ && $2 != w { print $2 }' | sort -r -V -u); do
        # The apt sandbox user cannot write root-owned folders; the download is unsandboxed.
        if apt-get source -qq -o APT::Sandbox::User=root "$pkg=$v" >&2; then
            echo "$v"
            return
        fi
        log "the source of $pkg $v could not be fetched; trying an older one"
        find . -mindepth 1 -delete
    done
    log "no source of $pkg could be fetched"
    exit 1
}

build_source_package() {
    local pkg="$1" wanted got stamp work src
    wanted="$(wanted_version "$pkg")"
    [[ -n $wanted ]] || { log "no version known for $pkg"; exit 1; }
    stamp="$prefix/stamps/$pkg"
    if [[ -f $stamp ]] && head -n 1 "$stamp" | grep -qxF "$pkg wanted $wanted recipe $recipe" &&
       sed -n 3p "$stamp" | grep -qxF "$(compiler_id)"; then
        log "$pkg already built ($(sed -n 2p "$stamp"))"
        return
    fi
    enable_deb_src
    work="$prefix/src/$pkg"
    rm -rf "$work"
    mkdir -p "$work"
    log "fetching the source of $pkg (wanted $wanted)"
    got="$(cd "$work" && fetch_source "$pkg" "$wanted")"
    src="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    [[ -d $src ]] || { log "apt-get source left no source tree for $pkg"; exit 1; }
    log "building $pkg $got for $triple"
    "build_$pkg" "$src"
    mkdir -p "$prefix/stamps"
    printf '%s wanted %s recipe %s\nsource %s\n%s\n' "$pkg" "$wanted" "$recipe" "$got" "$(compiler_id)" >"$stamp"
    rm -rf "$work"
    rmdir "$prefix/src" 2>/dev/null || true
}

remove_old_twins
install_host_packages
mkdir -p "$prefix"
for pkg in "${source_packages[@]}"; do
    build_source_package "$pkg"
done
for lib in libpng16.a libjpeg.a; do
    [[ -f $prefix/lib/$lib ]] || { log "missing $prefix/lib/$lib"; exit 1; }
done
echo "$prefix"
