# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The build cache that fresh clones on one machine share: what takes minutes to make and does not
# change between runs (Debian source packages, the router C libraries' sysroots, compiled objects), under
# VLANCFG_CACHE_DIR (default ~/.cache/vlancfg, or $XDG_CACHE_HOME/vlancfg), one folder per entry:
#   KIND/KEY/content/    what was made, as it was made
#   KIND/KEY/sha256sums  every file of content/, checked before the entry is used
# An entry appears whole or not at all (made aside, then renamed into place), so a run stopped
# half-way or two runs at once never leave a part of one; an entry whose files no longer match
# its sums is removed and made again. An entry unused for 30 days goes when another of its kind is
# stored. Removing the folder clears the cache.

cache_root() {
    echo "${VLANCFG_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vlancfg}"
}

# Compiled objects, in ccache's own store under the cache (ccache/): it keys each by the compiler,
# its flags and every file the source reads, and checks an object before it hands it back. The
# presets take it from VLANCFG_COMPILER_LAUNCHER; without ccache, builds go on without it.
use_compiler_cache() {
    command -v ccache >/dev/null 2>&1 || return 0
    export VLANCFG_COMPILER_LAUNCHER=ccache
    export CCACHE_DIR
    CCACHE_DIR=$(cache_root)/ccache
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
}

# A key from everything an entry is made from: the words given and the files named after --.
#   cache_key WORD... [-- FILE...]
cache_key() {
    local words=() files=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do words+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    files=("$@")
    {
        printf '%s\n' "${words[@]}"
        [ ${#files[@]} -eq 0 ] || cat "${files[@]}"
    } | sha256sum | cut -c1-32
}

# Copies the entry KIND/KEY into DEST (made if missing); fails when there is no usable entry.
cache_get() {
    local entry
    entry=$(cache_root)/$1/$2
    [ -f "$entry/sha256sums" ] || return 1
    if ! (cd "$entry/content" && sha256sum --quiet --strict -c ../sha256sums >/dev/null 2>&1); then
        echo "cache: $1/$2 does not match its sums; making it again" >&2
        cache_drop "$entry"
        return 1
    fi
    mkdir -p "$3"
    cp -a "$entry/content/." "$3/" && touch "$entry"
}

# Stores a copy of SOURCE (a folder), or of the ITEMs in it, as the entry KIND/KEY, unless another
# run already did. A cache that cannot be written only costs time: the build goes on.
#   cache_put KIND KEY SOURCE [ITEM...]
cache_put() {
    local kinds tmp items=(.)
    [ $# -gt 3 ] && items=("${@:4}")
    kinds=$(cache_root)/$1
    mkdir -p "$kinds" 2>/dev/null || return 0
    [ -f "$kinds/$2/sha256sums" ] && return 0
    # What a run stopped while storing left behind, a day on, and entries unused for 30 days
    # (made from inputs that have since changed), so the cache holds about one of each.
    find "$kinds" -mindepth 1 -maxdepth 1 \( -name '.making.*' -mmin +1440 -o -mtime +30 \) \
        -exec rm -rf {} + 2>/dev/null || true
    tmp=$(mktemp -d "$kinds/.making.$2.XXXXXX" 2>/dev/null) || return 0
    if mkdir "$tmp/content" && (cd "$3" && cp -a "${items[@]}" "$tmp/content/") &&
        (cd "$tmp/content" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum) >"$tmp/sha256sums.part" &&
        mv "$tmp/sha256sums.part" "$tmp/sha256sums" &&
        mv -T "$tmp" "$kinds/$2" 2>/dev/null; then
        echo "cache: stored $1/$2 ($(du -sh "$kinds/$2" | cut -f1))" >&2
    else
        rm -rf "$tmp"
    fi
}

# Takes an entry out of use at once (a rename), then removes it.
cache_drop() {
    local gone
    gone=$(mktemp -u "$(dirname "$1")/.dropped.XXXXXX")
    mv -T "$1" "$gone" 2>/dev/null && rm -rf "$gone"
}
