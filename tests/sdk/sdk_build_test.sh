#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The module built the way firmware SDKs build it, against sysroots holding the target's C library,
# the stand-ins of libtavolib.so and libapmib.so cross-built for the target and cJSON in each form
# SDKs ship it. The SDK's compiler is the test build's cross compiler, as it is (glibc: its own
# sysroot holds glibc) or made to find its C library only in its sysroot (SDK_LIBC_SPECS, from the
# router-libc build: musl), as a compiler built for that C library does; its C++ compiler brings
# its runtime in a folder of its own, and no sysroot holds libstdc++.
#
# First the package folders, run through the steps of each system's CMake infrastructure
# (tests/sdk/openwrt/, tests/sdk/buildroot/): OpenWrt's cmake.mk with TARGET_CFLAGS of -O2 and
# Buildroot's pkg-cmake with -Os, each with the folder's defaults, then with a module folder of
# its own and the platform libraries staged prebuilt, with no package for them. For each: what the
# package declares (version, licence, dependencies), what lands in staging and on the router, the
# firmware's optimisation flag alone in the compile line, no C++ runtime or libm in the link line.
#
# Then the README's SDK lines, run as they stand there, with cJSON as
#   package  cJSON's own install (CMake package with absolute paths, libcjson.pc, cjson/cJSON.h)
#   package-relative  the same with the package's paths relative to its folder, as CMake writes
#            them for a relative install destination
#   pc       libcjson.pc and cjson/cJSON.h, no CMake package
#   bare     cjson/cJSON.h and libcjson.so only
#   flat     cJSON.h directly in include/, and libcjson.so
# and, once each, the lines with the compiler's headers and the linker's inputs traced (all from
# the sysroot or the compiler's own folders), without CMAKE_SYSROOT (CMAKE_FIND_ROOT_PATH alone
# names the sysroot) and with cJSON outside the search paths, named with CJSON_INCLUDE_DIR and
# CJSON_LIBRARY.
# For each build: NEEDED, the SONAME, no RPATH or RUNPATH, the seven exports, the stripped size
# within the flash budget, no build-machine path in the binary, and the installed header compiled
# as C89, C99 and C++ and linked from C against the module (tests/check_public_header.sh). Then:
# no build type given (built for size all the same), a sysroot without cJSON on a desktop that has
# one (configure must stop), and the hardening flags SDKs add (figures printed, not checked).
#
# Usage: sdk_build_test.sh SOURCE WORK TRIPLE CJSON_SOURCE TAVOLIB APMIB BUDGET, with
# SDK_LIBC_SONAME, SDK_LIBC_ROOT (the C library's sysroot), SDK_PROCESSOR, SDK_VERSION (the
# project's), SDK_CPU_FLAGS (the core's compiler flags, the SDK compiler's defaults),
# SDK_TARGET_LDFLAGS (the firmware's link flags the flash budget assumes) and either
# SDK_TOOLCHAIN_FILE (the README lines' toolchain file) or SDK_LIBC_SPECS (the router-libc
# build's specs file) in the environment.
set -euo pipefail
source_dir=$1
work=$2
triple=$3
cjson_source=$4
tavolib=$5
apmib=$6
budget=$7
libc_soname=${SDK_LIBC_SONAME:?}
libc_root=${SDK_LIBC_ROOT:?}
processor=${SDK_PROCESSOR:?}
version=${SDK_VERSION:?}
libc_specs=${SDK_LIBC_SPECS:-}
firmware_ldflags=${SDK_TARGET_LDFLAGS:-}

sdk_dir=$source_dir/tests/sdk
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

# The SDK's toolchain: its compilers and tools in $toolchain/bin, as OpenWrt's and Buildroot's
# name them. Its compiler folders are where the compiler's own headers and runtime lie.
toolchain=$work/toolchain
mkdir -p "$toolchain/bin" "$toolchain/cxx-runtime"
for tool in ar nm ranlib strip readelf; do
    ln -s "$(command -v "$triple-$tool")" "$toolchain/bin/$triple-$tool"
done
compiler_dirs=("$(realpath "$(dirname "$("$triple-gcc" -print-libgcc-file-name)")")")
compiler_args=
# The linker scripts of a copied C library name their folders in the copy's own sysroot, as the
# linker reads them inside one: FOLDER FROM TO.
relocate_ld_scripts() {
    { grep -rlI 'GNU ld script' "$1" || true; } | xargs -r sed -i "s|$2|$3|g"
}
if [ -n "$libc_specs" ]; then
    # The C library's paths in the specs file become the sysroot's (%R), so that --sysroot (the
    # SDK's staging) wins over the toolchain's own, as with a compiler built for that C library.
    mkdir -p "$toolchain/sysroot"
    cp -a "$libc_root/." "$toolchain/sysroot/"
    relocate_ld_scripts "$toolchain/sysroot" "$libc_root/" /
    sed "s|$libc_root|%R|g" "$libc_specs" >"$toolchain/libc.specs"
    runtime_dir=$(dirname "$(grep -o '[^ ]*/libgcc\.a' "$toolchain/libc.specs" | head -n 1)")
    compiler_dirs+=("$(realpath "$runtime_dir")")
    compiler_args="-specs=$toolchain/libc.specs --sysroot=$toolchain/sysroot"
fi
compiler_args="$compiler_args ${SDK_CPU_FLAGS:-}"
for driver in gcc g++; do
    extra=
    [ $driver = g++ ] && extra=" -L$toolchain/cxx-runtime"
    printf '#!/bin/sh\nexec %s %s "$@"%s\n' "$triple-$driver" "$compiler_args" "$extra" \
        >"$toolchain/bin/$triple-$driver"
    chmod +x "$toolchain/bin/$triple-$driver"
done
cc=$toolchain/bin/$triple-gcc
cxx=$toolchain/bin/$triple-g++
# The C++ runtime the SDK's C++ compiler links its programs with (CMake's compiler check does):
# in a folder of the compiler's own, in no sysroot. (glibc's compiler has its own libstdc++.)
if [ -n "$libc_specs" ]; then
    "$cc" -shared -nostdlib -o "$toolchain/cxx-runtime/libstdc++.so" -x c /dev/null
fi
if [ -n "${SDK_TOOLCHAIN_FILE:-}" ]; then
    readme_toolchain=$SDK_TOOLCHAIN_FILE
else
    # The SDK's own toolchain file, as the README describes it for musl and uClibc-ng.
    readme_toolchain=$toolchain/toolchain.cmake
    cat >"$readme_toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
fi

# cJSON as its own install writes it: prefix /usr, staged with DESTDIR.
cmake -S "$cjson_source" -B "$work/cjson-build" -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR=lib -DENABLE_CJSON_TEST=OFF -DENABLE_CUSTOM_COMPILER_FLAGS=OFF \
    >"$work/cjson.log"
cmake --build "$work/cjson-build" >>"$work/cjson.log"
DESTDIR="$work/cjson-install" cmake --install "$work/cjson-build" >>"$work/cjson.log"
cjson=$work/cjson-install/usr

# The target's C library as an SDK's staging holds it, copied once (each sysroot hard-links this
# copy, never the build machine's files), without libstdc++. glibc: the cross compiler's, whose
# /usr/TRIPLE/lib becomes the sysroot's usr/lib.
libc=$work/libc
if [ -n "$libc_specs" ]; then
    mkdir -p "$libc"
    cp -a "$libc_root/." "$libc/"
    relocate_ld_scripts "$libc" "$libc_root/" /
else
    mkdir -p "$libc/usr"
    cp -a "$libc_root/include" "$libc_root/lib" "$libc/usr/"
    relocate_ld_scripts "$libc/usr/lib" "$libc_root/lib/" /usr/lib/
fi
rm -f "$libc"/usr/lib/libstdc++*

# A sysroot with the C library (unless the third argument is "no-libc": OpenWrt's staging, whose
# compiler has its own), the platform libraries and cJSON in the given form (none: no cJSON).
make_sysroot() {
    local form=$1 root=$2
    mkdir -p "$root/usr/lib" "$root/usr/include"
    [ "${3:-}" = no-libc ] || cp -al "$libc/." "$root/"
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
    LDFLAGS="$firmware_ldflags ${LDFLAGS:-}" SRC=$source_dir SYSROOT=$work/$name/sysroot \
        BUILD=$work/$name/build STAGING=$work/$name/staging TOOLCHAIN=$readme_toolchain \
        bash -euo pipefail -c "$lines" >"$work/$name/log" 2>&1
}

# The checks on one installed module: NAME MODULE SYSROOT INCLUDE_DIR, and the compiler's
# arguments for that sysroot (none when the compiler's own holds the C library).
check_module() {
    local name=$1 module=$2 sysroot=$3 include_dir=$4 sysroot_args=${5:-}
    cmake -DMODULE="$module" -DREADELF="$readelf" -DEXPORTS_MAP="$source_dir/module/exports.map" \
        -DLIBC="$libc_soname" -P "$source_dir/tests/check_module_elf.cmake" || fail "$name: ELF check"
    if "$readelf" -d "$module" | grep -E '\((RPATH|RUNPATH)\)'; then
        fail "$name: RPATH or RUNPATH in the installed module"
    fi
    # Loaded by its file name: the SONAME is that name, with no version of its own.
    local soname
    soname=$("$readelf" -d "$module" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = libvlancfg.so ] || fail "$name: SONAME ${soname:-none}, expected libvlancfg.so"
    cmake -DMODULE="$module" -DSTRIP="$triple-strip" -DLIMIT="$budget" -DWORK_DIR="$work/$name" \
        -P "$source_dir/cmake/check_module_size.cmake" || fail "$name: flash budget"
    local path
    for path in "$source_dir" "$work" "$HOME"; do
        if grep -qF "$path" "$module"; then
            fail "$name: the module holds the build machine's path $path"
        fi
    done
    CC="$cc $sysroot_args" CXX="$cxx $sysroot_args" "$source_dir/tests/check_public_header.sh" \
        "$include_dir" "$source_dir/module/exports.map" "$version" "$work/$name/header" \
        "$(dirname "$module")" -Wl,-rpath-link="$sysroot/usr/lib" >"$work/$name/header.log" 2>&1 ||
        fail "$name: the installed header: $(grep FAIL "$work/$name/header.log" | tr '\n' ' ')"
}

# The checks on one install of the README's lines.
check_install() {
    local name=$1
    local staging=$work/$name/staging
    local files
    files=$(cd "$staging" && find . -type f -o -type l | sort | tr '\n' ' ')
    local expected="./usr/include/vlancfg/vlancfg.h ./usr/include/vlancfg/vlancfg_version.h ./usr/lib/libvlancfg.so "
    [ "$files" = "$expected" ] || fail "$name: installed $files"
    check_module "$name" "$staging/usr/lib/libvlancfg.so" "$work/$name/sysroot" \
        "$staging/usr/include" --sysroot="$work/$name/sysroot"
    # The way cJSON or the sysroot is given changes nothing in the module, not even its size.
    echo "$name $(stripped_size "$name")" >>"$work/sizes"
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

# The source tree as a package's download holds it: the project's own files (git's list in a
# checkout, else the tree less what .gitignore names: a tarball, git archive), no build folder.
mkdir -p "$work/source"
"$source_dir/scripts/lib/source-files.sh" "$source_dir" |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$work/source" -xf -

# The firmware's flags in the compile line of a module source: its optimisation flag, and no other
# -O after it; the link line of the module: no C++ runtime and no libm (the module uses neither).
check_lines() {
    local name=$1 log=$2 optimisation=$3
    local compile link flags
    compile=$(grep -E -- ' -c [^ ]*/module/module_init\.cpp$' "$log" | head -n 1)
    flags=$(grep -oE -- '(^| )-O[^ ]*' <<<"$compile" | tr -d ' ' | tr '\n' ' ')
    [ "$flags" = "$optimisation " ] ||
        fail "$name: optimisation flags '${flags% }' in the compile line, expected $optimisation alone"
    link=$(grep -E -- ' -o libvlancfg\.so( |$)' "$log" | head -n 1)
    [ -n "$link" ] || fail "$name: no link line of libvlancfg.so in the build's output"
    if grep -qE -- ' -l(stdc\+\+|m)( |$)' <<<"$link"; then
        fail "$name: the module's link line names $(grep -oE -- ' -l(stdc\+\+|m)( |$)' <<<"$link" | tr -d '\n')"
    fi
}

# The files under a folder, one line.
files_under() {
    (cd "$1" && find . -type f -o -type l | sort | tr '\n' ' ')
}

# The headers and the module as staging holds them for other packages.
check_staging() {
    local name=$1 staging=$2 module_dir=$3
    local file
    for file in usr/include/vlancfg/vlancfg.h usr/include/vlancfg/vlancfg_version.h \
        "${module_dir#/}/libvlancfg.so"; do
        [ -e "$staging/$file" ] || fail "$name: staging lacks $file"
    done
}

# The OpenWrt package folder through cmake.mk's steps: NAME TARGET_CFLAGS TARGET_LDFLAGS (besides
# staging's folders), then make assignments of the BSP's own (VLANCFG_MODULE_DIR,
# VLANCFG_PLATFORM_DEPENDS). OpenWrt's staging holds no C library: its compiler has its own.
openwrt=(make -f "$source_dir/packaging/openwrt/vlancfg/Makefile" TOPDIR="$sdk_dir/openwrt")
openwrt_build() {
    local name=$1 cflags=$2 ldflags=$3
    shift 3
    local root=$work/$name
    make_sysroot package "$root/staging" no-libc
    "${openwrt[@]}" BUILD_DIR="$root/build" STAGING_DIR="$root/staging" PACKAGE_ROOT="$root/root" \
        TOOLCHAIN_DIR="$toolchain" TARGET_CROSS="$triple-" ARCH="$processor" \
        TARGET_CFLAGS="$cflags" \
        TARGET_LDFLAGS="-L$root/staging/usr/lib -L$root/staging/lib $ldflags $firmware_ldflags" \
        SOURCE_TREE="$work/source" MAKE_FLAGS=VERBOSE=1 "$@" install >"$root/log" 2>&1
}

# The Buildroot package folder through pkg-cmake's steps: NAME TARGET_CFLAGS, then .config values
# of the BSP's own. The .config holds Config.in's defaults; Buildroot's staging holds the C library.
buildroot_folder=$source_dir/packaging/buildroot/vlancfg
buildroot=(make -f "$sdk_dir/buildroot/pkg-cmake.mk" -f "$buildroot_folder/vlancfg.mk" BR2_PACKAGE_VLANCFG=y)
while read -r symbol value; do
    buildroot+=("$symbol=$value")
done < <(awk '/^config /{symbol=$2} /^\tdefault /{sub(/^\tdefault /, ""); print symbol, $0}' \
    "$buildroot_folder/Config.in")
buildroot_build() {
    local name=$1 cflags=$2
    shift 2
    local root=$work/$name
    make_sysroot package "$root/staging"
    mkdir -p "$root/host/share/buildroot" "$root/target"
    sed -e "s|@@CMAKE_SYSTEM_PROCESSOR@@|$processor|" -e "s|@@TARGET_CFLAGS@@|$cflags|" \
        -e "s|@@TARGET_CXXFLAGS@@|$cflags|" -e "s|@@TARGET_LDFLAGS@@|$firmware_ldflags|" \
        -e "s|@@STAGING_DIR@@|$root/staging|g" -e "s|@@TARGET_CC@@|$cc|" -e "s|@@TARGET_CXX@@|$cxx|" \
        "$sdk_dir/buildroot/toolchainfile.cmake.in" >"$root/host/share/buildroot/toolchainfile.cmake"
    "${buildroot[@]}" BUILD_DIR="$root/build" STAGING_DIR="$root/staging" TARGET_DIR="$root/target" \
        HOST_DIR="$root/host" SOURCE_TREE="$work/source" VLANCFG_MAKE_OPTS=VERBOSE=1 "$@" install \
        >"$root/log" 2>&1
}

# What each package declares: the project's version as the source version (a tag, v1.0.0), the
# licence and its file, the dependencies, and the conventions each system's checks hold it to.
openwrt_metadata=$("${openwrt[@]}" metadata)
buildroot_metadata=$("${buildroot[@]}" metadata)
for line in "PKG_VERSION=$version" PKG_SOURCE_PROTO=git "PKG_SOURCE_VERSION=v$version" \
    PKG_LICENSE=MIT PKG_LICENSE_FILES=LICENSES/MIT.txt PKG_INSTALL=1 \
    "DEPENDS=+cJSON +libtavolib +libapmib"; do
    grep -qxF "$line" <<<"$openwrt_metadata" || fail "openwrt: the package does not declare $line"
done
grep -qx 'PKG_MIRROR_HASH=skip' <<<"$openwrt_metadata" && fail "openwrt: PKG_MIRROR_HASH skips the check"
for line in "VERSION=v$version" SITE_METHOD=git LICENSE=MIT LICENSE_FILES=LICENSES/MIT.txt \
    INSTALL_STAGING=YES "DEPENDENCIES=cjson libtavolib libapmib"; do
    grep -qxF "$line" <<<"$buildroot_metadata" || fail "buildroot: the package does not declare $line"
done
[ -f "$source_dir/LICENSES/MIT.txt" ] || fail "the licence file LICENSES/MIT.txt is missing"
# The firmware's build type and flags win: neither package sets a build type or installs on its own.
grep -n 'CMAKE_BUILD_TYPE\|^PKG_INSTALL\|Build/InstallDev' "$source_dir/packaging/openwrt/vlancfg/Makefile" &&
    fail "openwrt: the Makefile sets what cmake.mk does"
grep -n 'CMAKE_BUILD_TYPE' "$buildroot_folder/vlancfg.mk" && fail "buildroot: vlancfg.mk sets a build type"
# check-package: the banner of 80 hashes, the name, and a blank line after it.
banner=$(printf '#%.0s' $(seq 80))
[ "$(sed -n '1,6p' "$buildroot_folder/vlancfg.mk" | tr '\n' '|')" = "$banner|#|# vlancfg|#|$banner||" ] ||
    fail "buildroot: vlancfg.mk does not start with check-package's banner and a blank line"
# The .hash file: the licence file's hash, and a line for the tarball Buildroot makes of the tag.
licence_hash=$(sha256sum "$source_dir/LICENSES/MIT.txt" | cut -d ' ' -f 1)
grep -qxF "sha256  $licence_hash  LICENSES/MIT.txt" "$buildroot_folder/vlancfg.hash" ||
    fail "buildroot: vlancfg.hash does not hold the hash of LICENSES/MIT.txt ($licence_hash)"
grep -qE "^sha256  [0-9a-f]{64}  vlancfg-v$version-git4\.tar\.gz$" "$buildroot_folder/vlancfg.hash" ||
    fail "buildroot: vlancfg.hash has no line for vlancfg-v$version-git4.tar.gz"
for line in 'select BR2_PACKAGE_CJSON' 'depends on BR2_INSTALL_LIBSTDCPP' 'depends on BR2_USE_MMU' \
    'depends on !BR2_STATIC_LIBS'; do
    grep -qE "^	$line( |$)" "$buildroot_folder/Config.in" || fail "buildroot: Config.in lacks '$line'"
done

# Each package as its folder stands (the BSP has packages for the platform libraries), then with
# a module folder of the BSP's own and the platform libraries staged prebuilt, with no package
# for them. The flash budget holds for -Os builds without hardening: the first runs are checked
# whole; the others use -O2, OpenWrt's with its default hardening (stack protector,
# _FORTIFY_SOURCE, full RELRO). Each row: system, run, TARGET_CFLAGS' -O flag, the folder the
# router's root file system is in, the module folder, and then the system's own arguments.
openwrt_flags="-fstack-protector -D_FORTIFY_SOURCE=1"
buildroot_flags="-D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64"
package_runs=(
    "openwrt|openwrt|-Os|root|/usr/lib|-Os -pipe||"
    "openwrt|openwrt-prebuilt|-O2|root|/usr/lib/web/modules|-O2 -pipe $openwrt_flags|-Wl,-z,now -Wl,-z,relro|VLANCFG_PLATFORM_DEPENDS= VLANCFG_MODULE_DIR=/usr/lib/web/modules"
    "buildroot|buildroot|-Os|target|/usr/lib|$buildroot_flags -Os -g0||"
    "buildroot|buildroot-prebuilt|-O2|target|/usr/lib/web/modules|$buildroot_flags -O2||BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES=\"\" BR2_PACKAGE_VLANCFG_MODULE_DIR=\"/usr/lib/web/modules\""
)
for run in "${package_runs[@]}"; do
    IFS='|' read -r system name optimisation router module_dir cflags ldflags assignments <<<"$run"
    read -r -a assignments <<<"$assignments"
    if [ "$system" = openwrt ]; then
        openwrt_build "$name" "$cflags" "$ldflags" "${assignments[@]}" && built=1 || built=0
    else
        buildroot_build "$name" "$cflags" "${assignments[@]}" && built=1 || built=0
    fi
    if [ $built = 0 ]; then
        fail "$name: the package build failed; the end of its log:"
        tail -n 20 "$work/$name/log" >&2
        continue
    fi
    check_lines "$name" "$work/$name/log" "$optimisation"
    module=$work/$name/$router$module_dir/libvlancfg.so
    [ -e "$module" ] || fail "$name: the router gets no ${module_dir#/}/libvlancfg.so"
    # OpenWrt's package holds the module alone; Buildroot's target gets the headers too, which
    # its finalize step removes.
    if [ "$system" = openwrt ] && [ "$(files_under "$work/$name/root")" != ".$module_dir/libvlancfg.so " ]; then
        fail "$name: the router gets $(files_under "$work/$name/root")"
    fi
    check_staging "$name" "$work/$name/staging" "$module_dir"
    if [ "$optimisation" = -Os ]; then
        sysroot_args=
        [ "$system" = buildroot ] && sysroot_args=--sysroot="$work/$name/staging"
        check_module "$name" "$module" "$work/$name/staging" "$work/$name/staging/usr/include" \
            $sysroot_args
    fi
done
for line in "openwrt VLANCFG_PLATFORM_DEPENDS= DEPENDS=+cJSON" \
    'buildroot BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES="" DEPENDENCIES=cjson'; do
    read -r system assignment expected <<<"$line"
    if [ "$system" = openwrt ]; then
        metadata=$("${openwrt[@]}" "$assignment" metadata)
    else
        metadata=$("${buildroot[@]}" "$assignment" metadata)
    fi
    grep -qxF "$expected" <<<"$metadata" ||
        fail "$system: with $assignment, $(grep DEPEND <<<"$metadata"), expected $expected"
done
echo "packages: OpenWrt and Buildroot built, staged and installed"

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
# the build folder or the compiler's own folders (its stddef.h, crtbegin.o and libgcc), none
# under /usr/TRIPLE, whose glibc would pass unnoticed for a musl or uClibc-ng SDK's C library,
# and no C++ runtime.
make_sysroot pc "$work/sysroot-only/sysroot"
if CFLAGS=-H CXXFLAGS=-H LDFLAGS=-Wl,--trace sdk_build sysroot-only; then
    check_install sysroot-only
    read_files=$(sed -n -e 's/^\.\+ //p' -e 's/^-l[^ ]* (\(.*\))$/\1/p' -e '/: mode /d' \
        -e 's|^\(/[^ ]*\)$|\1|p' "$work/sysroot-only/log" | xargs realpath -m | sort -u)
    sysroot=$work/sysroot-only/sysroot
    # The C library where the sysroot holds it: usr/lib for glibc and musl, lib for uClibc-ng
    # (whose libc.so script names /lib/libc.so.1, the same file as its libc.so.0).
    libc_file=$sysroot/usr/lib/$libc_soname
    [ -e "$libc_file" ] || libc_file=$sysroot/lib/$libc_soname
    for file in "$sysroot/usr/include/stdio.h" "$(realpath -m "$libc_file")"; do
        grep -qxF "$file" <<<"$read_files" || fail "sysroot-only: the build did not read $file"
    done
    outside=()
    for file in $read_files; do
        case $file in
        "$sysroot"/* | "$work"/sysroot-only/build/* | "$source_dir"/*) continue ;;
        esac
        inside=0
        for dir in "${compiler_dirs[@]}"; do
            case $file in "$dir"/*) inside=1 ;; esac
        done
        [ $inside = 1 ] || outside+=("$file")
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
