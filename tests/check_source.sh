#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Checks over the project's own files (scripts/lib/source-files.sh), alike in a git checkout, a
# tarball or a tree without git: a check that finds no file to check fails rather than passes.
#   tests/check_source.sh format CLANG_FORMAT   every C++ file keeps the style of .clang-format
#   tests/check_source.sh licence REUSE         every file says its licence and copyright (REUSE)
#   tests/check_source.sh listing               the walk without git lists what git lists
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list=$root/scripts/lib/source-files.sh
check=$1
case $check in
format)
    mapfile -d '' files < <("$list" "$root" | grep -z -E '\.(cpp|h)$')
    [ ${#files[@]} -gt 0 ] || { echo "no C++ file found under $root" >&2; exit 1; }
    cd "$root"
    printf '%s\0' "${files[@]}" | xargs -0 "$2" --dry-run --Werror
    ;;
licence)
    # reuse lints what its VCS tracks, or, without one, every file it finds (build trees and
    # node_modules included): it lints a copy of the project's files instead.
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    "$list" "$root" | tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
    [ -f "$copy/.reuse/dep5" ] || { echo "no .reuse/dep5 among the files of $root" >&2; exit 1; }
    "$2" --root "$copy" lint
    ;;
listing)
    from_git=$("$list" "$root" | tr '\0' '\n' | sort)
    [ -n "$from_git" ] || { echo "git lists no file under $root" >&2; exit 1; }
    diff <(echo "$from_git") <(VLANCFG_SOURCE_FILES_FROM=tree "$list" "$root" | tr '\0' '\n' | sort)
    ;;
*)
    echo "usage: tests/check_source.sh format|licence|listing [TOOL]" >&2
    exit 2
    ;;
esac
