#!/usr/bin/env bash
# Checks tools/windows/deb-src-twins.sh over a table of apt configurations,
# each written into a temporary folder: the twins it prints must be exactly
# the expected ones, and where apt-get is installed apt itself must read the
# configuration with the twins added (apt-get indextargets on that folder
# alone; the machine's own apt is never touched). Exits 0 when every case
# passes, 1 otherwise, with a line a case and a closing count.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
twins="$here/../../tools/windows/deb-src-twins.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/morlith-deb-src.XXXXXX")"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# case NAME: reads the files of the case from the here-documents that
# follow (file PATH <<EOF ... EOF), then `expect` compares.
begin() {
    name="$1"
    etc="$work/$name/etc"
    rm -rf "$work/$name"
    mkdir -p "$etc/sources.list.d"
}
file() { cat >"$etc/$1"; }

apt_reads() {
    local state="$work/$name/state"
    mkdir -p "$state/lists/partial" "$state/cache"
    apt-get -o Dir::Etc="$etc" -o Dir::Etc::sourcelist=sources.list -o Dir::Etc::sourceparts=sources.list.d \
        -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" indextargets >/dev/null 2>"$work/$name/apt.err"
    local status=$?
    if [ "$status" -ne 0 ] || grep -q '^E:' "$work/$name/apt.err"; then
        return 1
    fi
}

expect() {
    local wanted got reason=""
    wanted="$(cat)"
    got="$("$twins" --etc "$etc" --skip "$etc/sources.list.d/morlith-deb-src.sources" bookworm 2>&1)" || reason="the script failed"
    if [ -z "$reason" ] && [ "$got" != "$wanted" ]; then
        reason="printed something else"
    fi
    if [ -z "$reason" ] && command -v apt-get >/dev/null 2>&1; then
        apt_reads || reason="apt refuses the machine's own entries (the case is wrong)"
        if [ -z "$reason" ] && [ -n "$got" ]; then
            printf '%s\n' "$got" >"$etc/sources.list.d/morlith-deb-src.sources"
            apt_reads || reason="apt refuses the entries with the twins added"
        fi
    fi
    if [ -z "$reason" ]; then
        echo "ok      $name"
        passed=$((passed + 1))
    else
        echo "FAILED  $name: $reason"
        echo "--- expected"; printf '%s\n' "$wanted"
        echo "--- printed"; printf '%s\n' "$got"
        [ -f "$work/$name/apt.err" ] && { echo "--- apt said"; cat "$work/$name/apt.err"; }
        failed=$((failed + 1))
    fi
}

begin one-line-only
file sources.list <<EOF
# debootstrap writes this
deb http://deb.debian.org/debian bookworm main contrib
deb http://deb.debian.org/debian bookworm-updates main
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main contrib

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main
EOF

begin deb822-only
file sources.list.d/debian.sources <<EOF
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $keyring
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: $keyring

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main
Signed-By: $keyring
EOF

# The machine that broke: debootstrap's sources.list and an image's
# debian.sources naming the same archive; the deb822 entry's options win.
begin both-formats-same-archive
file sources.list <<EOF
deb http://deb.debian.org/debian bookworm main
EOF
file sources.list.d/debian.sources <<EOF
Types: deb
# a snapshot comment between fields
URIs: http://deb.debian.org/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: $keyring
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: $keyring

Types: deb-src
URIs: http://deb.debian.org/debian/
Suites: bookworm-updates
Components: main
Signed-By: $keyring
EOF

begin one-line-options
file sources.list.d/vendor.list <<EOF
deb [arch=amd64,i386 signed-by=$keyring] http://deb.debian.org/debian bookworm main non-free-firmware
deb [ trusted=yes ] http://mirror.example/debian bookworm contrib
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main non-free-firmware
Architectures: amd64 i386
Signed-By: $keyring

Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: contrib
Trusted: yes
EOF

# Other releases are left out; backports and proposed updates are kept.
begin several-suites
file sources.list <<EOF
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-backports main
deb http://deb.debian.org/debian bullseye main
deb http://deb.debian.org/debian bookwormish main
EOF
file sources.list.d/extra.sources <<EOF
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-proposed-updates trixie
Components: main
Signed-By: $keyring
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-proposed-updates
Components: main
Signed-By: $keyring
EOF

begin security-archive
file sources.list <<EOF
deb http://security.debian.org/debian-security bookworm-security main
deb http://security.debian.org/debian-security bookworm/updates contrib
EOF
file sources.list.d/debian.sources <<EOF
Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $keyring
EOF
expect <<EOF
Types: deb-src
URIs: http://security.debian.org/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: http://security.debian.org/debian-security
Suites: bookworm/updates
Components: contrib

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $keyring
EOF

# Components that already have a deb-src entry get no second one.
begin deb-src-already-there
file sources.list <<EOF
deb http://deb.debian.org/debian bookworm main contrib
deb-src http://deb.debian.org/debian bookworm main
EOF
file sources.list.d/debian.sources <<EOF
Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main
Signed-By: $keyring
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: contrib
EOF

begin everything-has-deb-src
file sources.list <<EOF
deb http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm main
EOF
expect </dev/null

# Disabled stanzas, comments, several URIs and a key written into the entry.
begin deb822-details
file sources.list.d/a.sources <<EOF
# a disabled mirror
Types: deb
URIs: http://old.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://deb.debian.org/debian http://ftp.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGNpb2kBEADHbXE4
 -----END PGP PUBLIC KEY BLOCK-----
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGNpb2kBEADHbXE4
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://ftp.example/debian
Suites: bookworm
Components: main
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGNpb2kBEADHbXE4
 -----END PGP PUBLIC KEY BLOCK-----
EOF

# Twins written by an earlier run are not read as the machine's own.
begin earlier-twins-ignored
file sources.list <<EOF
deb http://deb.debian.org/debian bookworm main
EOF
file sources.list.d/morlith-deb-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
EOF
expect <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
EOF

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
