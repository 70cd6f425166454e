#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The build cache (cmake/cache.sh) in a folder of its own: an entry comes back as it was stored;
# one whose files were changed, or one a stopped run left half-made, is never used; two runs
# storing the same entry at once leave one whole entry; a changed input gives another key.
set -euo pipefail
source "$(dirname "$0")/../cmake/cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VLANCFG_CACHE_DIR=$work/cache
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/made/sysroot/lib"
echo library >"$work/made/sysroot/lib/libc.so"
ln -s libc.so "$work/made/sysroot/lib/ld.so"
echo left-out >"$work/made/build.log"

# Stored (only the items named) and taken back whole, links included.
cache_put kind key1 "$work/made" sysroot 2>/dev/null
cache_get kind key1 "$work/back" || fail "a stored entry is not found"
diff -r "$work/made/sysroot" "$work/back/sysroot" || fail "the entry differs from what was stored"
[ -L "$work/back/sysroot/lib/ld.so" ] || fail "a link came back as a file"
[ ! -e "$work/back/build.log" ] || fail "an item not named was stored"

# A file of the entry changed after it was stored: not used, and gone.
echo damaged >"$VLANCFG_CACHE_DIR/kind/key1/content/sysroot/lib/libc.so"
if cache_get kind key1 "$work/damaged" 2>/dev/null; then fail "a damaged entry was used"; fi
[ ! -e "$VLANCFG_CACHE_DIR/kind/key1" ] || fail "a damaged entry was left in place"
[ ! -e "$work/damaged/sysroot" ] || fail "a damaged entry was copied"

# A run stopped while storing leaves a folder aside, never the entry itself.
mkdir -p "$VLANCFG_CACHE_DIR/kind/.making.key2.abc/content"
if cache_get kind key2 "$work/half" 2>/dev/null; then fail "a half-made entry was used"; fi
# An entry without its sums (stopped between the copy and the sums) is not one either.
mkdir -p "$VLANCFG_CACHE_DIR/kind/key3/content"
if cache_get kind key3 "$work/nosums" 2>/dev/null; then fail "an entry without sums was used"; fi

# Two runs store the same entry at once: one whole entry, nothing left aside.
for run in 1 2 3 4; do cache_put kind key4 "$work/made" 2>/dev/null & done
wait
cache_get kind key4 "$work/raced" || fail "no entry after runs that stored it at once"
diff -r "$work/made" "$work/raced" || fail "the entry stored at once differs"
leftovers=$(find "$VLANCFG_CACHE_DIR/kind" -maxdepth 1 -name '.making.key4.*')
[ -z "$leftovers" ] || fail "left aside: $leftovers"

# The key follows every input: the words and the files' contents.
echo one >"$work/recipe"
a=$(cache_key musl 1.2.3 -- "$work/recipe")
[ "$a" = "$(cache_key musl 1.2.3 -- "$work/recipe")" ] || fail "the same inputs gave two keys"
[ "$a" != "$(cache_key musl 1.2.4 -- "$work/recipe")" ] || fail "another version gave the same key"
echo two >"$work/recipe"
[ "$a" != "$(cache_key musl 1.2.3 -- "$work/recipe")" ] || fail "a changed recipe gave the same key"

# A cache that cannot be written costs only time.
VLANCFG_CACHE_DIR=/proc/no-cache cache_put kind key5 "$work/made" || fail "an unwritable cache stopped the build"
echo "build cache: all checks passed"
