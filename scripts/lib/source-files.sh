#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Prints the project's own files, NUL-separated and relative to its root: what git tracks and the
# new files it does not ignore when the tree is a git checkout and git is there; otherwise (a
# tarball, git archive, no git) every file but .git and what .gitignore names, so a check over the
# source sees the same files either way.
#   scripts/lib/source-files.sh [ROOT]          every file
#   VLANCFG_SOURCE_FILES_FROM=tree ...           the walk without git, even in a checkout
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"
if [ "${VLANCFG_SOURCE_FILES_FROM:-git}" = git ] && command -v git >/dev/null 2>&1 &&
    [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    # Deleted files git still tracks are left out: there is nothing to read.
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done
    exit 0
fi
# .gitignore holds two kinds of line: "/name/" for a folder at the root, "name/" for a folder
# anywhere. Anything else would be silently missed here, so it stops the walk.
prune=(-path ./.git)
while IFS= read -r line; do
    case $line in
    '' | '#'*) ;;
    /*/) prune+=(-o -path ".${line%/}") ;;
    */) [[ $line == */*/ ]] && { echo "source-files: .gitignore line '$line' is not understood" >&2; exit 1; }
        prune+=(-o -name "${line%/}") ;;
    *) echo "source-files: .gitignore line '$line' is not understood" >&2; exit 1 ;;
    esac
done <.gitignore
find . \( "${prune[@]}" \) -prune -o \( -type f -o -type l \) -print0 | while IFS= read -r -d '' file; do
    printf '%s\0' "${file#./}"
done
