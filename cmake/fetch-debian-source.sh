#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Fetches and unpacks Debian's source package PACKAGE, Debian's patches applied, into DIR/source,
# with apt-get working on a private sources list, lists folder and cache under DIR: the machine's
# apt configuration and state are only read, never changed, and root is not needed.
# The deb-src entries are the machine's own Debian entries (deb822 .sources files and
# one-line sources.list entries whose URI names a Debian archive), turned into deb-src.
# The unpacked tree is kept in the build cache (cache.sh) under the version the machine's package
# lists give the source's binary package, so another build tree takes it from there.
# Usage: fetch-debian-source.sh PACKAGE DIR
#        fetch-debian-source.sh --version PACKAGE   the version a fetch would get, if known
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/cache.sh"

# The binary package whose version names the source's (a binary rebuild's +bN aside).
declare -A BINARY_OF=([cjson]=libcjson1 [musl]=musl)
expected_version() {
    [ -n "${BINARY_OF[$1]:-}" ] || return 0
    apt-cache policy "${BINARY_OF[$1]}" 2>/dev/null | sed -n 's/^ *Candidate: *//p' |
        sed -e 's/+b[0-9]*$//' -e '/^(none)$/d'
}
if [ "$1" = --version ]; then
    expected_version "$2"
    exit 0
fi

package=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
apt_dir=$dir/apt
rm -rf "$apt_dir" "$dir/download" "$dir/source"

expected=$(expected_version "$package")
if [ -n "$expected" ]; then
    key="$package-$expected-$(cache_key -- "$0")"
    if cache_get debian-source "$key" "$dir/source"; then
        echo "fetch-debian-source: $package $expected from the cache ($(cache_root)/debian-source/$key)"
        exit 0
    fi
fi
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$dir/download"

shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    # One stanza per paragraph; disabled stanzas and non-Debian archives are left out.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         {
             if ($0 ~ /(^|\n)Enabled: *no/) next
             if ($0 !~ /(^|\n)Types:[^\n]*deb/) next
             if ($0 !~ /(^|\n)URIs:[^\n]*debian/) next
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src")
             sub(/^\n/, "")
             print
         }' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]]+\[[^]]*\])?[[:space:]]+([^[:space:]]*debian[^[:space:]]*)/deb-src\1 \2/p' \
        "$file" >>"$apt_dir/sources.list"
done
touch "$apt_dir/sources.list"
if ! grep -qs -E '^(Types: deb-src|deb-src)' "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*; then
    echo "fetch-debian-source: no Debian archive in /etc/apt to take deb-src entries from" >&2
    exit 1
fi

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Acquire::Languages=none"
)
# As root apt would hand the downloads to its unprivileged user, who cannot write to the build tree.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

apt-get "${apt_options[@]}" -qq update
(cd "$dir/download" && apt-get "${apt_options[@]}" -q source --only-source "$package")

unpacked=("$dir"/download/*/debian/changelog)
if [ ${#unpacked[@]} -ne 1 ]; then
    echo "fetch-debian-source: expected one unpacked source tree of $package in $dir/download" >&2
    exit 1
fi
mv "$(dirname "$(dirname "${unpacked[0]}")")" "$dir/source"
version=$(dpkg-parsechangelog -l "$dir/source/debian/changelog" -S Version)
patches=0
[ -f "$dir/source/debian/patches/series" ] && patches=$(grep -c -v -E '^[[:space:]]*(#|$)' "$dir/source/debian/patches/series" || true)
echo "fetch-debian-source: $package $version, $patches Debian patches applied, in $dir/source"
[ -z "$expected" ] || cache_put debian-source "$key" "$dir/source"
