#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The installed public header as the firmware's own code meets it: it declares exactly the exports
# of module/exports.map, states the project's version (VLANCFG_VERSION_MAJOR, _MINOR, _PATCH and
# VLANCFG_VERSION_STRING) and compiles without a warning as C89, C99, C++98 and C++17 with
# -Wall -Wextra -Wpedantic -Werror (older vendor code is still built as C89). Given the folder of
# the installed module, a C89 library calling each export links against it with nothing undefined.
#
# Usage: CC=... CXX=... check_public_header.sh INCLUDE_DIR EXPORTS_MAP VERSION WORK
#            [MODULE_DIR [LINK_FLAG...]]
# CC and CXX may hold words (a compiler and its flags).
set -euo pipefail
include_dir=$1
exports_map=$2
version=$3
work=$4
shift 4
header=$include_dir/vlancfg/vlancfg.h
mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

map_names=$(sed -n '/global:/,/local:/p' "$exports_map" |
    sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' | sort)
header_names=$(sed -n 's/^VLANCFG_EXPORT [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$header" | sort)
if [ "$map_names" != "$header_names" ]; then
    fail "the header declares $(echo $header_names), the module exports $(echo $map_names)"
fi

IFS=. read -r major minor patch <<<"$version"
source_file=$work/uses_header.c
{
    echo '#include <vlancfg/vlancfg.h>'
    echo "#if VLANCFG_VERSION_MAJOR != $major || VLANCFG_VERSION_MINOR != $minor || VLANCFG_VERSION_PATCH != $patch"
    echo "#error the header does not state version $version"
    echo '#endif'
    echo 'typedef void (*vlancfg_function)(void);'
    echo 'vlancfg_function vlancfg_exports[] = {'
    for name in $map_names; do
        echo "    (vlancfg_function)&$name,"
    done
    echo '};'
} >"$source_file"

read -r -a cc <<<"$CC"
read -r -a cxx <<<"$CXX"
strict=(-Wall -Wextra -Wpedantic -Werror -fPIC -I"$include_dir")
for standard in c89 c99; do
    "${cc[@]}" -std=$standard "${strict[@]}" -x c -c "$source_file" -o "$work/uses_header-$standard.o" ||
        fail "the header as $standard"
done
for standard in c++98 c++17; do
    "${cxx[@]}" -std=$standard "${strict[@]}" -x c++ -c "$source_file" -o "$work/uses_header-$standard.o" ||
        fail "the header as $standard"
done
string_line=$("${cc[@]}" -std=c89 -I"$include_dir" -E -dM -x c "$source_file" |
    grep '^#define VLANCFG_VERSION_STRING ' || true)
if [ "$string_line" != "#define VLANCFG_VERSION_STRING \"$version\"" ]; then
    fail "the header's version string: ${string_line:-none}, expected \"$version\""
fi

if [ $# -gt 0 ]; then
    module_dir=$1
    shift
    "${cc[@]}" -shared -o "$work/uses_header.so" "$work/uses_header-c89.o" -L"$module_dir" -lvlancfg \
        -Wl,--no-undefined "$@" || fail "a C library calling every export does not link against the module"
fi

if [ $failures -ne 0 ]; then
    echo "$failures public header checks failed" >&2
    exit 1
fi
echo "public header: the seven exports, version $version, C89, C99, C++98 and C++17 clean"
