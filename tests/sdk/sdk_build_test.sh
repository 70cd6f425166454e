#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The module built the way a firmware SDK builds it: the README's SDK lines, run as they stand
# there, against a sysroot holding the target's C library (the cross compiler's glibc, copied),
# the stand-ins of libtavolib.so and libapmib.so cross-built for the target and cJSON in each
# form SDKs ship it:
#   package  cJSON's own install (CMake package with absolute paths, libcjson.pc, cjson/cJSON.h)
#   package-relative  the same with the package's paths relative to its folder, as CMake writes
#            them for a relative install destination
#   pc       libcjson.pc and cjson/cJSON.h, no CMake package
#   bare     cjson/cJSON.h and libcjson.so only
#   flat     cJSON.h directly in include/, and libcjson.so
# and, once each, the lines with the compiler's headers and the linker's inputs traced (all from
# the sysroot or the compiler's own folder), without CMAKE_SYSROOT (CMAKE_FIND_ROOT_PATH alone
# names the sysroot) and with cJSON outside the search paths, named with CJSON_INCLUDE_DIR and
# CJSON_LIBRARY.
# For each: the installed files, NEEDED, no RPATH or RUNPATH, the seven exports, the stripped
# size within the flash budget, no build-machine path in the binary, and the installed header
# compiled as C against the exports. Then: no build type given (built for size all the same), a
# sysroot without cJSON on a desktop that has one (configure must stop), and the hardening flags
# SDKs add (figures printed, not checked).
#
# Usage: sdk_build_test.sh SOURCE WORK TOOLCHAIN TRIPLE CJSON_SOURCE TAVOLIB APMIB BUDGET
set -euo pipefail
source_dir=$1
work=$2
toolchain=$3
triple=$4
cjson_source=$5
tavolib=$6
apmib=$7
budget=$8

readelf=$triple-readelf
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The README's SDK lines, between "<!-- sdk-build -->" and the end of the block that follows it.
sdk_lines=$(sed -n '/^<!-- sdk-build -->$/,/^```$/p' "$source_dir/README.md" | sed '1,2d;$d')
if [ -z "$sdk_lines" ]; then
    echo "no SDK build lines in $source_dir/README.md" >&2
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"

# The example package files of docs/ pass what their infrastructure does not: the options of
# the lines above other than the install prefix, which both set to /usr.
for option in $(grep -oE -- '-D[A-Z_]+=[A-Za-z0-9]+' <<<"$sdk_lines"); do
    for example in openwrt-package.mk buildroot-vlancfg.mk; do
        grep -qF -- "$option" "$source_dir/docs/$example" || fail "docs/$example lacks $option"
    done
done

# cJSON as its own install writes it: prefix /usr, staged with DESTDIR.
cmake -S "$cjson_source" -B "$work/cjson-build" -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_C_COMPILER="$triple-gcc" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR=lib -DENABLE_CJSON_TEST=OFF -DENABLE_CUSTOM_COMPILER_FLAGS=OFF \
    >"$work/cjson.log"
cmake --build "$work/cjson-build" >>"$work/cjson.log"
DESTDIR="$work/cjson-install" cmake --install "$work/cjson-build" >>"$work/cjson.log"
cjson=$work/cjson-install/usr

# The target's C library as an SDK's staging holds it: the cross compiler's glibc and libstdc++,
# copied once (each sysroot hard-links this copy, never the build machine's files), its linker
# scripts naming the sysroot's own folders instead of /usr/TRIPLE/lib, and libstdc++'s link for
# the linker (CMake names libstdc++ on the module's link line; --as-needed drops it).
libc=$work/libc
mkdir -p "$libc/usr"
cp -a "/usr/$triple/include" "/usr/$triple/lib" "$libc/usr/"
grep -lI 'GNU ld script' "$libc"/usr/lib/*.so | xargs sed -i "s|/usr/$triple/lib/|/usr/lib/|g"
ln -s libstdc++.so.6 "$libc/usr/lib/libstdc++.so"

# A sysroot with the C library, the platform libraries and cJSON in the given form (none: no
# cJSON).
make_sysroot() {
    local form=$1 root=$2
    mkdir -p "$root/usr"
    cp -al "$libc/usr/." "$root/usr/"
    cp "$tavolib" "$apmib" "$root/usr/lib/"
    [ "$form" = none ] && return 0
    cp -a "$cjson"/lib/libcjson.so* "$root/usr/lib/"
    case $form in
    package* | pc | bare) cp -a "$cjson/include/cjson" "$root/usr/include/" ;;
    flat) cp "$cjson/include/cjson/cJSON.h" "$root/usr/include/" ;;
    esac
    case $form in
    package*) cp -a "$cjson/lib/cmake" "$cjson/lib/pkgconfig" "$root/usr/lib/" ;;
    pc) cp -a "$cjson/lib/pkgconfig" "$root/usr/lib/" ;;
    esac
    if [ "$form" = package-relative ]; then
        local up='get_filename_component(_IMPORT_PREFIX "${_IMPORT_PREFIX}" PATH)'
        sed -i -e 's|"/usr/|"${_IMPORT_PREFIX}/|g' \
            -e "s|^set(_IMPORT_PREFIX \"/usr\")\$|get_filename_component(_IMPORT_PREFIX \"\${CMAKE_CURRENT_LIST_FILE}\" PATH)\n$up\n$up\n$up|" \
            "$root"/usr/lib/cmake/cJSON/cjson*.cmake
    fi
}

# The README's lines for one sysroot; extra arguments are sed expressions applied to them first.
sdk_build() {
    local name=$1
    shift
    local lines=$sdk_lines expression
    for expression in "$@"; do
        lines=$(sed -e "$expression" <<<"$lines")
    done
    SRC=$source_dir SYSROOT=$work/$name/sysroot BUILD=$work/$name/build \
        STAGING=$work/$name/staging TOOLCHAIN=$toolchain \
        bash -euo pipefail -c "$lines" >"$work/$name/log" 2>&1
}

# The checks on one staged install.
check_install() {
    local name=$1
    local staging=$work/$name/staging module=$work/$name/staging/usr/lib/libvlancfg.so
    local files
    files=$(cd "$staging" && find . -type f -o -type l | sort | tr '\n' ' ')
    if [ "$files" != "./usr/include/vlancfg/vlancfg.h ./usr/lib/libvlancfg.so " ]; then
        fail "$name: installed $files"
    fi
    cmake -DMODULE="$module" -DREADELF="$readelf" -DEXPORTS_MAP="$source_dir/module/exports.map" \
        -DLIBC=libc.so.6 -P "$source_dir/tests/check_module_elf.cmake" || fail "$name: ELF check"
    if "$readelf" -d "$module" | grep -E '\((RPATH|RUNPATH)\)'; then
        fail "$name: RPATH or RUNPATH in the installed module"
    fi
    cmake -DMODULE="$module" -DSTRIP="$triple-strip" -DLIMIT="$budget" -DWORK_DIR="$work/$name" \
        -P "$source_dir/cmake/check_module_size.cmake" || fail "$name: flash budget"
    # The way cJSON or the sysroot is given changes nothing in the module, not even its size.
    echo "$name $(stripped_size "$name")" >>"$work/sizes"
    local path
    for path in "$source_dir" "$work" "$HOME"; do
        if grep -qF "$path" "$module"; then
            fail "$name: the module holds the build machine's path $path"
        fi
    done
    check_header_from_c "$name"
}

# The installed header from C: it declares exactly the exports of module/exports.map, and a C
# library calling each of them links against the installed module with nothing undefined.
check_header_from_c() {
    local name=$1
    local staging=$work/$name/staging
    local map_names header_names
    map_names=$(sed -n '/global:/,/local:/p' "$source_dir/module/exports.map" |
        sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' | sort)
    header_names=$(sed -n 's/^VLANCFG_EXPORT [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' \
        "$staging/usr/include/vlancfg/vlancfg.h" | sort)
    if [ "$map_names" != "$header_names" ]; then
        fail "$name: the header declares $(echo $header_names), the module exports $(echo $map_names)"
    fi
    local c_file=$work/$name/uses_header.c
    {
        echo '#include <vlancfg/vlancfg.h>'
        echo 'void (*vlancfg_exports[])(void) = {'
        local export
        for export in $map_names; do
            echo "    (void (*)(void))&$export,"
        done
        echo '};'
    } >"$c_file"
    "$triple-gcc" --sysroot="$work/$name/sysroot" -std=c99 -Wall -Wextra -Wpedantic -Werror \
        -fPIC -shared -I"$staging/usr/include" "$c_file" -o "$work/$name/uses_header.so" \
        -L"$staging/usr/lib" -lvlancfg -Wl,--no-undefined \
        -Wl,-rpath-link="$work/$name/sysroot/usr/lib" || fail "$name: the header from C"
}

# Which cJSON the configure took, as it says.
took() {
    sed -n 's/^-- \(cJSON [0-9.]* from [^:]*\):.*/\1/p' "$work/$1/log"
}

stripped_size() {
    "$triple-strip" --strip-all -o "$work/$1/stripped" "$work/$1/staging/usr/lib/libvlancfg.so"
    stat -c %s "$work/$1/stripped"
}

needed() {
    "$readelf" -d "$work/$1/staging/usr/lib/libvlancfg.so" |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '
}

for form in package package-relative pc bare flat; do
    make_sysroot $form "$work/$form/sysroot"
    if ! sdk_build $form; then
        fail "$form: the SDK build failed; the end of its log:"
        tail -n 20 "$work/$form/log" >&2
        continue
    fi
    echo "$form: $(took $form)"
    check_install $form
done
# The package's absolute paths are the build machine's: it is passed over for pkg-config.
took package | grep -q 'from pkg-config libcjson' || fail "package: took $(took package)"
grep -q 'CMake package in .* is not used: /usr/lib/libcjson.so.1.7.15 does not exist' \
    "$work/package/log" || fail "package: the configure does not say why the package is not used"
took package-relative | grep -q 'from CMake package' || fail "package-relative: took $(took package-relative)"
took pc | grep -q 'from pkg-config libcjson' || fail "pc: took $(took pc)"
took bare | grep -q 'from find_path and find_library' || fail "bare: took $(took bare)"
took flat | grep -q 'from find_path and find_library' || fail "flat: took $(took flat)"

# With CMAKE_SYSROOT given, nothing of the build machine goes into the module: every header the
# compiler reads (-H) and every file the linker opens (--trace) lies in the sysroot, this tree,
# the build folder or the compiler's own folder (its stddef.h, crtbegin.o and libgcc), none
# under /usr/TRIPLE, whose glibc would pass unnoticed for a musl or uClibc-ng SDK's C library.
compiler_dir=$(realpath "$(dirname "$("$triple-gcc" -print-libgcc-file-name)")")
make_sysroot pc "$work/sysroot-only/sysroot"
if CFLAGS=-H CXXFLAGS=-H LDFLAGS=-Wl,--trace sdk_build sysroot-only; then
    check_install sysroot-only
    read_files=$(sed -n -e 's/^\.\+ //p' -e 's/^-l[^ ]* (\(.*\))$/\1/p' -e '/: mode /d' \
        -e 's|^\(/[^ ]*\)$|\1|p' "$work/sysroot-only/log" | xargs realpath -m | sort -u)
    sysroot=$work/sysroot-only/sysroot
    for file in "$sysroot/usr/include/stdio.h" "$sysroot/usr/lib/libc.so.6"; do
        grep -qxF "$file" <<<"$read_files" || fail "sysroot-only: the build did not read $file"
    done
    outside=()
    for file in $read_files; do
        case $file in
        "$sysroot"/* | "$work"/sysroot-only/build/* | "$compiler_dir"/*) ;;
        "$work"/*) outside+=("$file") ;;
        "$source_dir"/*) ;;
        *) outside+=("$file") ;;
        esac
    done
    if [ ${#outside[@]} -ne 0 ]; then
        fail "sysroot-only: the build read ${#outside[@]} files from outside the sysroot:"
        printf '  %s\n' "${outside[@]:0:20}" >&2
    fi
else
    fail "sysroot only: the SDK build failed"
    tail -n 20 "$work/sysroot-only/log" >&2
fi

# An SDK that gives only CMAKE_FIND_ROOT_PATH, no CMAKE_SYSROOT: the toolchain file keeps it.
make_sysroot bare "$work/root-path-only/sysroot"
if sdk_build root-path-only 's/ -DCMAKE_SYSROOT="$SYSROOT"//'; then
    check_install root-path-only
else
    fail "root path only: the SDK build failed"
    tail -n 20 "$work/root-path-only/log" >&2
fi

# cJSON where no search looks, named by hand.
make_sysroot none "$work/by-hand/sysroot"
mkdir -p "$work/by-hand/sysroot/opt/cjson/lib"
cp -a "$cjson"/lib/libcjson.so* "$work/by-hand/sysroot/opt/cjson/lib/"
cp -a "$cjson/include" "$work/by-hand/sysroot/opt/cjson/"
if sdk_build by-hand 's|-DVLANCFG_MODULE_ONLY=ON|& -DCJSON_INCLUDE_DIR="$SYSROOT/opt/cjson/include" -DCJSON_LIBRARY="$SYSROOT/opt/cjson/lib/libcjson.so"|'; then
    echo "by-hand: $(took by-hand)"
    took by-hand | grep -q 'from CJSON_INCLUDE_DIR and CJSON_LIBRARY, given by hand' ||
        fail "by-hand: took $(took by-hand)"
    check_install by-hand
else
    fail "by hand: the SDK build failed"
    tail -n 20 "$work/by-hand/log" >&2
fi

if [ "$(cut -d ' ' -f 2 "$work/sizes" | sort -u | wc -l)" -ne 1 ]; then
    fail "the SDK builds differ in size: $(tr '\n' ' ' <"$work/sizes")"
fi

# No build type and no -O in the flags: the module is built for size all the same.
make_sysroot flat "$work/no-build-type/sysroot"
if sdk_build no-build-type 's/ -DCMAKE_BUILD_TYPE=MinSizeRel//'; then
    grep -q 'No build type and no -O given: building MinSizeRel' "$work/no-build-type/log" ||
        fail "no build type: the configure does not say it builds MinSizeRel"
    check_install no-build-type
else
    fail "no build type: the SDK build failed"
    tail -n 20 "$work/no-build-type/log" >&2
fi

# A sysroot without cJSON, on a desktop with libcjson-dev: configure stops, naming the sysroot;
# with pkg-config on the sysroot (the README's lines), with the desktop's pkg-config, and with
# the desktop's CMake package copied into the sysroot (its paths are the desktop's own files).
desktop_package=$(dirname "$(find /usr/lib /usr/share -path '*/cmake/cJSON/cJSONConfig.cmake' \
    -not -path "/usr/$triple/*" 2>/dev/null | head -n 1)")
for leak in leak leak-desktop-pkg-config leak-desktop-package; do
    make_sysroot none "$work/$leak/sysroot"
    expressions=()
    [ $leak = leak-desktop-pkg-config ] && expressions=('s/^PKG_CONFIG_[^ ]* PKG_CONFIG_[^ ]* //')
    if [ $leak = leak-desktop-package ]; then
        mkdir -p "$work/$leak/sysroot/usr/lib/cmake"
        cp -a "$desktop_package" "$work/$leak/sysroot/usr/lib/cmake/cJSON"
    fi
    if sdk_build $leak "${expressions[@]}"; then
        fail "$leak: configured without cJSON in the sysroot: $(took $leak)"
    elif ! grep -q "cJSON is missing from the sysroot" "$work/$leak/log"; then
        fail "$leak: the configure does not say that cJSON is missing from the sysroot"
        tail -n 20 "$work/$leak/log" >&2
    else
        echo "$leak: stopped, cJSON missing from the sysroot"
    fi
done

# Cross-compiling without the module-only option stops, naming it, on a sysroot that has all
# the module needs.
make_sysroot flat "$work/stand-ins/sysroot"
if sdk_build stand-ins 's/ -DVLANCFG_MODULE_ONLY=ON//'; then
    fail "stand-ins: a cross build without -DVLANCFG_MODULE_ONLY=ON configured"
elif ! grep -q -- '-DVLANCFG_MODULE_ONLY=ON' "$work/stand-ins/log"; then
    fail "stand-ins: the configure does not name -DVLANCFG_MODULE_ONLY=ON"
else
    echo "stand-ins: stopped, naming -DVLANCFG_MODULE_ONLY=ON"
fi

# What the hardening flags of SDKs change, as figures: stripped size and NEEDED.
echo "hardening: none: $(stripped_size flat) bytes stripped, NEEDED $(needed flat)"
hardening=(
    "stack protector and _FORTIFY_SOURCE|-fstack-protector-strong -D_FORTIFY_SOURCE=2|"
    "-z relro|-fstack-protector-strong -D_FORTIFY_SOURCE=2|-Wl,-z,relro"
    "-z relro, -z max-page-size=4096|-fstack-protector-strong -D_FORTIFY_SOURCE=2|-Wl,-z,relro -Wl,-z,max-page-size=4096"
    "-z relro alone|-|-Wl,-z,relro"
    "-z relro, -z max-page-size=4096 alone|-|-Wl,-z,relro -Wl,-z,max-page-size=4096"
)
index=0
for entry in "${hardening[@]}"; do
    IFS='|' read -r label cflags ldflags <<<"$entry"
    [ "$cflags" = - ] && cflags=
    index=$((index + 1))
    name=hardening-$index
    make_sysroot flat "$work/$name/sysroot"
    if CFLAGS=$cflags CXXFLAGS=$cflags LDFLAGS=$ldflags sdk_build $name; then
        echo "hardening: $label: $(stripped_size $name) bytes stripped, NEEDED $(needed $name)"
    else
        fail "hardening: $label: the SDK build failed"
        tail -n 20 "$work/$name/log" >&2
    fi
done

if [ $failures -ne 0 ]; then
    echo "$failures SDK build checks failed (logs under $work)" >&2
    exit 1
fi
echo "SDK builds: every check passed"
