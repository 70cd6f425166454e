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
# First the package folders, run through the steps of each system (tests/sdk/openwrt/,
# tests/sdk/buildroot/), each with the system's default flags and packages for the platform
# libraries, then with a module folder of its own, the platform libraries prebuilt with no package
# for them and the flags the flash budget holds (-Os, no hardening). For each: what the package
# declares (version, source, licence, dependencies), what lands in staging and on the router, the
# firmware's optimisation flag alone in the compile line, no C++ runtime or libm in the link line,
# the stripped size. Then what the systems refuse (a needed library nothing provides; a platform
# package not enabled or not there) and a commit id in place of the tag.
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
    # The SDK's own toolchain file, as docs/firmware.md describes it for musl and uClibc-ng.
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
    package* | pc | bare | openwrt) cp -a "$cjson/include/cjson" "$root/usr/include/" ;;
    flat) cp "$cjson/include/cjson/cJSON.h" "$root/usr/include/" ;;
    esac
    case $form in
    package*) cp -a "$cjson/lib/cmake" "$cjson/lib/pkgconfig" "$root/usr/lib/" ;;
    pc) cp -a "$cjson/lib/pkgconfig" "$root/usr/lib/" ;;
    openwrt)
        # OpenWrt's cJSON package stages its .pc with staging's folders, and no CMake package.
        mkdir -p "$root/usr/lib/pkgconfig"
        sed "s|=/usr/|=$root/usr/|" "$cjson/lib/pkgconfig/libcjson.pc" \
            >"$root/usr/lib/pkgconfig/libcjson.pc"
        ;;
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
    compile=$(grep -E -- ' -c ([^ ]*/)?module/module_init\.cpp$' "$log" | head -n 1)
    flags=$(grep -oE -- '(^| )-O[^ ]*' <<<"$compile" | tr -d ' ' | tr '\n' ' ')
    [ "$flags" = "$optimisation " ] ||
        fail "$name: optimisation flags '${flags% }' in the compile line, expected $optimisation alone"
    link=$(grep -E -- ' -o ([^ ]*/)?libvlancfg\.so( |$)' "$log" | head -n 1)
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

# The package folders as a firmware tree holds them: a copy of each for each run, since the
# integrator's steps (a commit id, the download's hash) edit them.
package_copy() {
    local system=$1 name=$2
    rm -rf "$work/$name/package"
    mkdir -p "$work/$name/package"
    cp -a "$source_dir/packaging/$system/vlancfg" "$work/$name/package/"
    echo "$work/$name/package/vlancfg"
}

# The libraries the packages of an OpenWrt tree provide, as their .provides files list them: the
# C library's (libc, which every package depends on), cJSON's, and those of the platform
# libraries' packages the tree has (the first argument: libtavolib, libapmib, both or none).
openwrt_provides() {
    local platform=$1 staging=$2 package
    mkdir -p "$staging/pkginfo"
    find "$libc" -name 'lib*.so*' -printf '%f\n' | sort -u >"$staging/pkginfo/libc.provides"
    find "$cjson/lib" -name 'lib*.so*' -printf '%f\n' | sort -u >"$staging/pkginfo/cJSON.provides"
    for package in $platform; do
        echo "$package.so" >"$staging/pkginfo/$package.provides"
    done
}

# The OpenWrt package folder through package.mk's and cmake.mk's steps: NAME PLATFORM (the
# packages of the platform libraries the tree has; the others lie prebuilt in staging alone), then
# make assignments, the .config's and the BSP's own (VLANCFG_MODULE_DIR, VLANCFG_PLATFORM_DEPENDS).
# OpenWrt's staging holds no C library (its compiler has its own) and cJSON as OpenWrt's cJSON
# package stages it.
openwrt_build() {
    local name=$1 platform=$2
    shift 2
    local root=$work/$name folder
    folder=$(package_copy openwrt "$name")
    make_sysroot openwrt "$root/staging" no-libc
    openwrt_provides "$platform" "$root/staging"
    make -f "$folder/Makefile" TOPDIR="$sdk_dir/openwrt" BUILD_DIR="$root/build" \
        STAGING_DIR="$root/staging" PACKAGE_ROOT="$root/root" TOOLCHAIN_DIR="$toolchain" \
        TARGET_CROSS="$triple-" ARCH="$openwrt_arch" SOURCE_TREE="$work/source" OPENWRT_VERBOSE=sc \
        NINJA_JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" \
        "$@" install >"$root/log" 2>&1
}
openwrt_arch=$processor
[[ $processor == arm* ]] && openwrt_arch=arm
# OpenWrt's .config as its defaults make it: -Os and the core's flags, its extra optimisation, the
# hardening (format checks, the stack protector, _FORTIFY_SOURCE=1, full RELRO; no maximum page
# size); then the same without the hardening, for the flash budget, with the firmware's page size
# where the budget assumes it (added to the extra optimisation, whose flags are on the link line).
openwrt_defaults=("CONFIG_TARGET_OPTIMIZATION=-Os -pipe ${SDK_CPU_FLAGS:-}"
    "CONFIG_EXTRA_OPTIMIZATION=-fno-caller-saves -fno-plt" CONFIG_PKG_CHECK_FORMAT_SECURITY=y
    CONFIG_PKG_CC_STACKPROTECTOR_REGULAR=y CONFIG_PKG_FORTIFY_SOURCE_1=y CONFIG_PKG_RELRO_FULL=y)
openwrt_unhardened=("${openwrt_defaults[0]}" "${openwrt_defaults[1]}${firmware_ldflags:+ $firmware_ldflags}"
    "${openwrt_defaults[2]}")

# The Buildroot package folder through Buildroot's steps, the download's hash written first: NAME
# GOAL (all: a firmware build; install: `make vlancfg`), then .config values. The .config holds
# Config.in's defaults and Buildroot's own; its staging holds the C library, as an external
# toolchain's sysroot copied.
buildroot_defaults=(BR2_OPTIMIZE_2=y BR2_SSP_STRONG=y BR2_FORTIFY_SOURCE_1=y BR2_RELRO_FULL=y
    BR2_ARM64_PAGE_SIZE_4K=y BR2_PACKAGE_CJSON=y)
buildroot_unhardened=(BR2_OPTIMIZE_S=y BR2_SSP_NONE=y BR2_FORTIFY_SOURCE_NONE=y BR2_RELRO_NONE=y
    BR2_ARM64_PAGE_SIZE_4K=y BR2_PACKAGE_CJSON=y)
buildroot_config=()
while read -r symbol value; do
    buildroot_config+=("$symbol=$value")
done < <(awk '/^config /{symbol=$2} /^\tdefault /{sub(/^\tdefault /, ""); print symbol, $0}' \
    "$source_dir/packaging/buildroot/vlancfg/Config.in")
buildroot_make() {
    local folder=$1 root=$2
    shift 2
    make -f "$sdk_dir/buildroot/pkg-cmake.mk" -f "$folder/vlancfg.mk" BR2_PACKAGE_VLANCFG=y \
        "${buildroot_config[@]}" BR_TREE_PACKAGES="cjson libtavolib libapmib" \
        TOOLCHAIN_CROSS="$toolchain/bin/$triple-" ARCH="$processor" BUILD_DIR="$root/build" \
        DL_DIR="$root/dl" STAGING_DIR="$root/staging" TARGET_DIR="$root/target" HOST_DIR="$root/host" \
        SOURCE_TREE="$work/source" VLANCFG_MAKE_OPTS=VERBOSE=1 "$@"
}
# The download's hash as the README has it written: the first download stops and prints the
# tarball's sha256 ("got"), which goes in the tarball's line of the folder's vlancfg.hash.
buildroot_hash() {
    local folder=$1 root=$2 got
    shift 2
    buildroot_make "$folder" "$root" "$@" source >"$root/source.log" 2>&1 && return 0
    got=$(sed -n 's/^ERROR: got *: \([0-9a-f]*\)$/\1/p' "$root/source.log")
    [ -n "$got" ] || return 1
    sed -i "s/^sha256  0\{64\}  /sha256  $got  /" "$folder/vlancfg.hash"
    buildroot_make "$folder" "$root" "$@" source >>"$root/source.log" 2>&1
}
buildroot_build() {
    local name=$1 goal=$2
    shift 2
    local root=$work/$name folder
    folder=$(package_copy buildroot "$name")
    make_sysroot package "$root/staging"
    mkdir -p "$root/target"
    if ! buildroot_hash "$folder" "$root" "$@"; then
        cp "$root/source.log" "$root/log"
        return 1
    fi
    buildroot_make "$folder" "$root" "$@" "$goal" >"$root/log" 2>&1
}

# What each package declares: the project's version as the source version (a tag, v1.0.0), the
# licence and its file, the dependencies, and the conventions each system's checks hold it to.
openwrt_folder=$source_dir/packaging/openwrt/vlancfg
buildroot_folder=$source_dir/packaging/buildroot/vlancfg
openwrt_metadata() {
    make -f "$1/Makefile" TOPDIR="$sdk_dir/openwrt" "${@:2}" metadata
}
buildroot_metadata() {
    buildroot_make "$1" "$work/metadata" "${@:2}" metadata
}
openwrt_metadata=$(openwrt_metadata "$openwrt_folder")
buildroot_metadata=$(buildroot_metadata "$buildroot_folder" BR2_PACKAGE_LIBTAVOLIB=y BR2_PACKAGE_LIBAPMIB=y)
for line in "PKG_VERSION=$version" "PKG_SOURCE=vlancfg-$version.tar.zst" PKG_SOURCE_PROTO=git \
    "PKG_SOURCE_VERSION=v$version" PKG_LICENSE=MIT PKG_LICENSE_FILES=LICENSES/MIT.txt PKG_INSTALL=1 \
    "DEPENDS=+cJSON +libtavolib +libapmib" PROVIDES=; do
    grep -qxF "$line" <<<"$openwrt_metadata" || fail "openwrt: the package does not declare $line"
done
grep -qx 'PKG_MIRROR_HASH=skip' <<<"$openwrt_metadata" && fail "openwrt: PKG_MIRROR_HASH skips the check"
for line in "VERSION=v$version" "SOURCE=vlancfg-v$version-git4.tar.gz" SITE_METHOD=git LICENSE=MIT \
    LICENSE_FILES=LICENSES/MIT.txt INSTALL_STAGING=YES "DEPENDENCIES=cjson libtavolib libapmib"; do
    grep -qxF "$line" <<<"$buildroot_metadata" || fail "buildroot: the package does not declare $line"
done
[ -f "$source_dir/LICENSES/MIT.txt" ] || fail "the licence file LICENSES/MIT.txt is missing"
# The firmware's build type and flags win: neither package sets a build type or installs on its own.
grep -n 'CMAKE_BUILD_TYPE\|^PKG_INSTALL\|Build/InstallDev' "$openwrt_folder/Makefile" &&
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
# With no packages for the platform libraries: OpenWrt's package names them as its own provides
# (the library check takes them as given), Buildroot's depends on cJSON alone.
metadata=$(openwrt_metadata "$openwrt_folder" VLANCFG_PLATFORM_DEPENDS=)
for line in DEPENDS=+cJSON "PROVIDES=libtavolib.so libapmib.so"; do
    grep -qxF "$line" <<<"$metadata" ||
        fail "openwrt: with VLANCFG_PLATFORM_DEPENDS= the package does not declare $line"
done
metadata=$(buildroot_metadata "$buildroot_folder" 'BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES=""')
grep -qxF DEPENDENCIES=cjson <<<"$metadata" ||
    fail "buildroot: with BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES=\"\", $(grep DEPEND <<<"$metadata")"

# Each package built as a firmware build runs it: with the system's defaults and packages for the
# platform libraries (the folder as it stands), then with a module folder of the BSP's own, the
# platform libraries prebuilt in staging with no package for them (OpenWrt: the router gets them
# from the build's files/; Buildroot: BR2_TOOLCHAIN_EXTRA_LIBS copies them from the toolchain's
# sysroot) and the flags the flash budget holds: -Os, no hardening. Each row: system, run, the
# .config (defaults or unhardened), TARGET_CFLAGS' -O flag, the folder the router's root file
# system is in, the module folder, then the BSP's own settings, separated by ";".
package_runs=(
    "openwrt|openwrt|defaults|-Os|root|/usr/lib|"
    "openwrt|openwrt-prebuilt|unhardened|-Os|root|/usr/lib/web/modules|VLANCFG_PLATFORM_DEPENDS=;VLANCFG_MODULE_DIR=/usr/lib/web/modules"
    "buildroot|buildroot|defaults|-O2|target|/usr/lib|BR2_PACKAGE_LIBTAVOLIB=y;BR2_PACKAGE_LIBAPMIB=y"
    "buildroot|buildroot-prebuilt|unhardened|-Os|target|/usr/lib/web/modules|BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES=\"\";BR2_PACKAGE_VLANCFG_MODULE_DIR=\"/usr/lib/web/modules\";BR2_TOOLCHAIN_EXTRA_LIBS=\"libtavolib.so* libapmib.so*\""
)
for run in "${package_runs[@]}"; do
    IFS='|' read -r system name config optimisation router module_dir assignments <<<"$run"
    IFS=';' read -r -a assignments <<<"$assignments"
    config_name=${system}_$config[@]
    if [ "$system" = openwrt ]; then
        platform="libtavolib libapmib"
        [[ " ${assignments[*]} " == *" VLANCFG_PLATFORM_DEPENDS= "* ]] && platform=
        openwrt_build "$name" "$platform" "${!config_name}" "${assignments[@]}" && built=1 || built=0
    else
        buildroot_build "$name" all "${!config_name}" "${assignments[@]}" && built=1 || built=0
    fi
    if [ $built = 0 ]; then
        fail "$name: the package build failed; the end of its log:"
        tail -n 20 "$work/$name/log" >&2
        continue
    fi
    check_lines "$name" "$work/$name/log" "$optimisation"
    # OpenWrt's cJSON comes through its pkg-config wrapper, with no pkg-config variables set.
    if [ "$system" = openwrt ] && ! took "$name" | grep -q 'from pkg-config libcjson'; then
        fail "$name: took $(took "$name"), not pkg-config's libcjson through OpenWrt's wrapper"
    fi
    module=$work/$name/$router$module_dir/libvlancfg.so
    [ -e "$module" ] || fail "$name: the router gets no ${module_dir#/}/libvlancfg.so"
    # OpenWrt's package holds the module alone; Buildroot's target gets the headers too, which
    # its finalize step removes, and the platform libraries, from their packages or the toolchain.
    if [ "$system" = openwrt ] && [ "$(files_under "$work/$name/root")" != ".$module_dir/libvlancfg.so " ]; then
        fail "$name: the router gets $(files_under "$work/$name/root")"
    fi
    if [ "$system" = buildroot ]; then
        for library in "$tavolib" "$apmib"; do
            [ -e "$work/$name/target/usr/lib/$(basename "$library")" ] ||
                fail "$name: the router gets no usr/lib/$(basename "$library")"
        done
    fi
    check_staging "$name" "$work/$name/staging" "$module_dir"
    sysroot_args=
    [ "$system" = buildroot ] && sysroot_args=--sysroot="$work/$name/staging"
    if [ "$config" = unhardened ]; then
        check_module "$name" "$module" "$work/$name/staging" "$work/$name/staging/usr/include" \
            $sysroot_args
    fi
    "$triple-strip" --strip-all -o "$work/$name/stripped" "$module"
    echo "size: $system $config ($name): $(stat -c %s "$work/$name/stripped") bytes stripped"
done

# The module's size as each system builds it with its defaults and with some of them changed
# (the size table of docs/firmware.md): RUN, then the changes to the .config, separated by ";": OLD/NEW in
# place of a default, NAME+=FLAGS added to a setting.
page_size=-Wl,-z,max-page-size=4096
size_runs=(
    "openwrt|openwrt-page-size|CONFIG_EXTRA_OPTIMIZATION+=$page_size"
    "openwrt|openwrt-relro-none|CONFIG_PKG_RELRO_FULL=y/CONFIG_PKG_RELRO_NONE=y"
    "openwrt|openwrt-ssp-fortify-none|CONFIG_PKG_CC_STACKPROTECTOR_REGULAR=y/CONFIG_PKG_CC_STACKPROTECTOR_NONE=y;CONFIG_PKG_FORTIFY_SOURCE_1=y/CONFIG_PKG_FORTIFY_SOURCE_NONE=y"
    "buildroot|buildroot-optimize-s|BR2_OPTIMIZE_2=y/BR2_OPTIMIZE_S=y"
    "buildroot|buildroot-page-size|BR2_TARGET_LDFLAGS+=$page_size"
    "buildroot|buildroot-relro-none|BR2_RELRO_FULL=y/BR2_RELRO_NONE=y"
    "buildroot|buildroot-ssp-fortify-none|BR2_SSP_STRONG=y/BR2_SSP_NONE=y;BR2_FORTIFY_SOURCE_1=y/BR2_FORTIFY_SOURCE_NONE=y"
)
for run in "${size_runs[@]}"; do
    IFS='|' read -r system name changes <<<"$run"
    config_name=${system}_defaults[@]
    config=("${!config_name}")
    IFS=';' read -r -a changes <<<"$changes"
    for change in "${changes[@]}"; do
        if [[ $change == *+=* ]]; then
            key=${change%%+=*}
            index=0
            while [ $index -lt ${#config[@]} ] && [[ ${config[index]} != "$key="* ]]; do
                index=$((index + 1))
            done
            config[index]="${config[index]:-$key=} ${change#*+=}"
        else
            config=("${config[@]/#${change%%/*}/${change#*/}}")
        fi
    done
    if [ "$system" = openwrt ]; then
        openwrt_build "$name" "libtavolib libapmib" "${config[@]}" && built=1 || built=0
        module=$work/$name/root/usr/lib/libvlancfg.so
    else
        buildroot_build "$name" all "${config[@]}" BR2_PACKAGE_LIBTAVOLIB=y BR2_PACKAGE_LIBAPMIB=y &&
            built=1 || built=0
        module=$work/$name/target/usr/lib/libvlancfg.so
    fi
    if [ $built = 0 ]; then
        fail "$name: the package build failed; the end of its log:"
        tail -n 20 "$work/$name/log" >&2
        continue
    fi
    "$triple-strip" --strip-all -o "$work/$name/stripped" "$module"
    echo "size: $system defaults with ${changes[*]#*/}: $(stat -c %s "$work/$name/stripped") bytes stripped"
done

# What the real systems refuse. OpenWrt: a library the module needs that no dependency provides
# and the package does not name, here libapmib.so prebuilt beside a package of libtavolib.so,
# stops the build before packing. Buildroot: a platform package that is not enabled, or that
# the tree does not have, stops make before anything is built, naming the option and the package,
# in a firmware build (all) and in `make vlancfg` (install). Each row: system, run, the tree's
# platform packages (OpenWrt) or goal (Buildroot), then the settings, separated by ";", and the
# lines the log must hold, separated by "|".
option=BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES
refused_runs=(
    "openwrt|openwrt-unprovided|libtavolib|VLANCFG_PLATFORM_DEPENDS=+libtavolib|Package vlancfg is missing dependencies for the following libraries:|libapmib.so"
    "buildroot|buildroot-not-enabled|all||$option names libtavolib, but BR2_PACKAGE_LIBTAVOLIB is not enabled"
    "buildroot|buildroot-not-enabled-alone|install||$option names libtavolib, but BR2_PACKAGE_LIBTAVOLIB is not enabled"
    "buildroot|buildroot-no-such-package|all|$option=\"libtavolib libplatform\";BR2_PACKAGE_LIBTAVOLIB=y|$option names libplatform, but BR2_PACKAGE_LIBPLATFORM is not enabled"
)
for run in "${refused_runs[@]}"; do
    IFS='|' read -r system name how assignments expected <<<"$run"
    IFS=';' read -r -a assignments <<<"$assignments"
    if [ "$system" = openwrt ]; then
        openwrt_build "$name" "$how" "${openwrt_unhardened[@]}" "${assignments[@]}" && built=1 || built=0
    else
        buildroot_build "$name" "$how" "${buildroot_unhardened[@]}" "${assignments[@]}" && built=1 || built=0
        if compgen -G "$work/$name/build/vlancfg-*" >/dev/null; then
            fail "$name: make built before it stopped"
        fi
    fi
    [ $built = 1 ] && fail "$name: the build went through"
    IFS='|' read -r -a expected <<<"$expected"
    said=1
    for line in "${expected[@]}"; do
        if ! grep -qF -- "$line" "$work/$name/log"; then
            fail "$name: the log does not say '$line'; its end:"
            tail -n 5 "$work/$name/log" >&2
            said=0
        fi
    done
    [ $built = 0 ] && [ $said = 1 ] && echo "$name: stopped: ${expected[*]}"
done

# A commit id in place of the tag, as the README and the folders' comments have it. OpenWrt: the
# Makefile's commit lines (PKG_SOURCE_DATE, PKG_SOURCE_VERSION) in place of PKG_VERSION and the
# tag's; the version and the tarball are named after the date and the commit. Buildroot: the
# commit in VLANCFG_VERSION and in the name of vlancfg.hash's tarball line, whose hash the first
# download prints; then the download passes its check.
commit=0123456789abcdef0123456789abcdef01234567
commit_date=2027-01-05
folder=$(package_copy openwrt openwrt-commit)
sed -i -e '/^PKG_VERSION:=/d' -e '/^PKG_SOURCE_VERSION:=v/d' \
    -e "s/^#PKG_SOURCE_DATE:=.*/PKG_SOURCE_DATE:=$commit_date/" \
    -e "s/^#PKG_SOURCE_VERSION:=.*/PKG_SOURCE_VERSION:=$commit/" "$folder/Makefile"
metadata=$(openwrt_metadata "$folder")
for line in "PKG_VERSION=2027.01.05~${commit:0:8}" "PKG_SOURCE=vlancfg-2027.01.05~${commit:0:8}.tar.zst" \
    "PKG_SOURCE_VERSION=$commit"; do
    grep -qxF "$line" <<<"$metadata" || fail "openwrt-commit: the package does not declare $line"
done
folder=$(package_copy buildroot buildroot-commit)
sed -i "s/^VLANCFG_VERSION = .*/VLANCFG_VERSION = $commit/" "$folder/vlancfg.mk"
sed -i "s/  vlancfg-v$version-git4\.tar\.gz\$/  vlancfg-$commit-git4.tar.gz/" "$folder/vlancfg.hash"
make_sysroot package "$work/buildroot-commit/staging"
if buildroot_hash "$folder" "$work/buildroot-commit" BR2_PACKAGE_LIBTAVOLIB=y BR2_PACKAGE_LIBAPMIB=y; then
    echo "buildroot-commit: $(tail -n 1 "$work/buildroot-commit/source.log")"
else
    fail "buildroot-commit: the download of the commit failed: $(grep ERROR "$work/buildroot-commit/source.log" | head -n 1)"
fi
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
