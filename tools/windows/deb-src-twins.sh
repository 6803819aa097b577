#!/usr/bin/env bash
# Prints, in apt's deb822 form, the deb-src entries that give every enabled
# "deb" entry of a Debian release a source twin: one stanza per archive and
# suite, with the components that the machine's entries list for it.
#
#   tools/windows/deb-src-twins.sh [--etc DIR] [--skip FILE]... CODENAME
#
# --etc   the apt configuration folder to read (default /etc/apt): its
#         sources.list, sources.list.d/*.list and sources.list.d/*.sources
# --skip  a file under it to leave out (the twins written earlier)
#
# A machine may list one archive in both formats (an upgraded system, a
# debootstrap sources.list beside an image's debian.sources). apt accepts that
# for deb entries, but every entry of one archive and suite, deb and deb-src
# alike, must agree on options such as Signed-By, so the twins:
#  - name each archive, suite and component once, whatever files list it;
#  - take their options from a deb822 entry of that archive and suite where
#    there is one, else from the one-line entry;
#  - leave out components that already have a deb-src entry.
# Only suites of the release count: CODENAME itself and CODENAME-... or
# CODENAME/... (updates, security, backports). Prints nothing when nothing is
# left to add.
set -euo pipefail

etc=/etc/apt
skips=()
while [ "$#" -gt 0 ]; do
    case "$1" in
        --etc) etc="$2"; shift 2 ;;
        --skip) skips+=("$2"); shift 2 ;;
        --) shift; break ;;
        -*) echo "usage: $0 [--etc DIR] [--skip FILE]... CODENAME" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ "$#" -eq 1 ] || { echo "usage: $0 [--etc DIR] [--skip FILE]... CODENAME" >&2; exit 2; }
codename="$1"

skipped() {
    local f="$1" s
    for s in "${skips[@]+"${skips[@]}"}"; do
        [ "$f" = "$s" ] && return 0
    done
    return 1
}

# Each entry becomes one record per URI and suite on standard output:
#   type <TAB> format <TAB> uri <TAB> suite <TAB> components <TAB> options
# with the options as deb822 fields joined by \001 (a field's continuation
# lines kept, joined by \002).
one_line_records() {
    awk -v OFS='\t' '
        function field_name(k) {
            k = tolower(k)
            if (k == "arch") return "Architectures"
            if (k == "lang") return "Languages"
            if (k == "target") return "Targets"
            if (k == "pdiffs") return "PDiffs"
            if (k == "by-hash") return "By-Hash"
            n = split(k, parts, "-"); out = ""
            for (j = 1; j <= n; j++) out = out (j > 1 ? "-" : "") toupper(substr(parts[j], 1, 1)) substr(parts[j], 2)
            return out
        }
        {
            sub(/#.*/, "")
            if ($0 ~ /^[ \t]*$/) next
            type = $1
            if (type != "deb" && type != "deb-src") next
            rest = substr($0, index($0, type) + length(type))
            options = ""
            if (rest ~ /^[ \t]*\[/) {
                close_at = index(rest, "]")
                if (close_at == 0) next
                inside = substr(rest, index(rest, "[") + 1, close_at - index(rest, "[") - 1)
                rest = substr(rest, close_at + 1)
                n = split(inside, opts, /[ \t]+/)
                for (i = 1; i <= n; i++) {
                    if (opts[i] == "" || index(opts[i], "=") == 0) continue
                    key = substr(opts[i], 1, index(opts[i], "=") - 1)
                    value = substr(opts[i], index(opts[i], "=") + 1)
                    if (key ~ /[+-]$/) continue
                    gsub(/,/, " ", value)
                    options = options (options == "" ? "" : "\001") field_name(key) ": " value
                }
            }
            n = split(rest, words, /[ \t]+/)
            k = 0
            for (i = 1; i <= n; i++) if (words[i] != "") w[++k] = words[i]
            if (k < 2) next
            comps = ""
            for (i = 3; i <= k; i++) comps = comps (comps == "" ? "" : " ") w[i]
            print type, "one-line", w[1], w[2], comps, options
        }' "$@"
}

deb822_records() {
    awk -v OFS='\t' '
        function flush(   i, j, nt, nu, ns, t, u, s, options, key) {
            if (nkeys > 0 && tolower(enabled) != "no") {
                options = ""
                for (i = 1; i <= nkeys; i++) {
                    key = tolower(keys[i])
                    if (key == "types" || key == "uris" || key == "suites" || key == "components" || key == "enabled") continue
                    options = options (options == "" ? "" : "\001") keys[i] ": " fields[keys[i]]
                }
                nt = split(value_of("types"), t, /[ \t]+/)
                nu = split(value_of("uris"), u, /[ \t]+/)
                ns = split(value_of("suites"), s, /[ \t]+/)
                for (i = 1; i <= nt; i++) {
                    if (t[i] != "deb" && t[i] != "deb-src") continue
                    for (j = 1; j <= nu; j++) {
                        if (u[j] == "") continue
                        for (k = 1; k <= ns; k++)
                            if (s[k] != "") print t[i], "deb822", u[j], s[k], value_of("components"), options
                    }
                }
            }
            delete fields; delete keys; nkeys = 0; enabled = ""
        }
        function value_of(name,   i, v) {
            for (i = 1; i <= nkeys; i++)
                if (tolower(keys[i]) == name) { v = fields[keys[i]]; gsub(/\002/, " ", v); gsub(/[ \t]+/, " ", v); sub(/^ /, "", v); sub(/ $/, "", v); return v }
            return ""
        }
        FNR == 1 { flush() }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ {
            if (nkeys) { v = $0; sub(/^[ \t]+/, "", v); fields[keys[nkeys]] = fields[keys[nkeys]] "\002" v }
            next
        }
        /^[A-Za-z0-9-]+:/ {
            key = $0; sub(/:.*/, "", key)
            val = $0; sub(/^[^:]*:[ \t]*/, "", val)
            if (tolower(key) == "enabled") enabled = val
            if (!(key in fields)) keys[++nkeys] = key
            fields[key] = val
            next
        }
        END { flush() }' "$@"
}

one_line_files=() deb822_files=()
for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] && ! skipped "$f" && one_line_files+=("$f")
done
for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] && ! skipped "$f" && deb822_files+=("$f")
done

{
    [ "${#one_line_files[@]}" -eq 0 ] || one_line_records "${one_line_files[@]}"
    [ "${#deb822_files[@]}" -eq 0 ] || deb822_records "${deb822_files[@]}"
} | awk -F '\t' -v rel="$codename" '
    # apt names an archive with and without its trailing slash alike.
    function archive(uri) { sub(/\/+$/, "", uri); return uri }
    $4 ~ ("^" rel "([-/]|$)") {
        key = archive($3) "\t" $4
        if (!(key in seen)) { seen[key] = 1; order[++n] = key; uri_of[key] = $3 }
        # Options: a deb822 entry of the archive and suite wins over a one-line one.
        if (!(key in options) || ($2 == "deb822" && format_of[key] != "deb822")) {
            options[key] = $6; format_of[key] = $2
        }
        m = split($5, c, " ")
        for (i = 1; i <= m; i++) {
            if ($1 == "deb-src") has_src[key, c[i]] = 1
            else if (!((key, c[i]) in listed)) { listed[key, c[i]] = 1; comps[key] = comps[key] " " c[i] }
        }
    }
    END {
        first = 1
        for (i = 1; i <= n; i++) {
            key = order[i]
            m = split(comps[key], c, " ")
            out = ""
            for (j = 1; j <= m; j++) if (!((key, c[j]) in has_src)) out = out (out == "" ? "" : " ") c[j]
            if (out == "") continue
            split(key, ks, "\t")
            if (!first) print ""
            first = 0
            print "Types: deb-src"
            print "URIs: " uri_of[key]
            print "Suites: " ks[2]
            print "Components: " out
            k = split(options[key], o, "\001")
            for (j = 1; j <= k; j++) { line = o[j]; gsub(/\002/, "\n ", line); print line }
        }
    }'
