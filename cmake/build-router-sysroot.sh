#!/usr/bin/env bash
# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Builds, with Debian's cross compiler for TRIPLE, what a router's C library target needs and
# Debian does not ship: the compiler runtime (libgcc.a and minimal crtbegin/crtend files) for the
# CPU of CPU_FLAGS, the C library (musl or uClibc-ng) with the kernel headers, and a GCC specs
# file that makes the cross compiler use only these. Everything goes under DIR; a step that has
# finished is not done again, so a second configure of the same build tree is quick.
#
# Sources, all Debian's: libgcc from gcc-12-source (/usr/src/gcc-12), uClibc-ng from
# uclibc-source (/usr/src), musl with apt-get source (fetch-debian-source.sh), the kernel headers
# from linux-libc-dev-<arch>-cross. On ARM the cross compiler's own runtime is the router's: it is
# copied, not built.
#
# Usage: build-router-sysroot.sh musl|uclibc TRIPLE "CPU_FLAGS" DIR
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL, or every processor.
set -eEuo pipefail
libc=$1
triple=$2
cpu_flags=$3
dir=$(mkdir -p "$4" && cd "$4" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

runtime=$dir/runtime
sysroot=$dir/sysroot
specs=$dir/gcc.specs
gcc_include=$("$triple-gcc" -print-file-name=include)
log=$dir/build.log
exec 3>&2

# A step runs once: its stamp names what it was built from, so other inputs build it again.
step() {
    local name=$1 inputs=$2
    shift 2
    local stamp=$dir/$name.done
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$inputs" ]; then
        return 0
    fi
    rm -f "$stamp"
    local start=$SECONDS
    echo "router sysroot: $name ..." >&2
    # Not run as a condition: the step's own commands must stop it at their first failure.
    trap 'echo "router sysroot: $name failed; the end of $log:" >&3; tail -n 30 "$log" >&3' ERR
    "$@" >>"$log" 2>&1
    trap - ERR
    echo "router sysroot: $name done in $((SECONDS - start)) s" >&2
    printf '%s\n' "$inputs" >"$stamp"
}

kernel_headers() {
    local package
    package=linux-libc-dev-$(dpkg-architecture -t "$triple" -qDEB_HOST_ARCH 2>/dev/null)-cross
    local from=/usr/$triple/include
    rm -rf "$sysroot/usr/include"
    mkdir -p "$sysroot/usr/include"
    # The package's top folders (linux, asm, asm-generic, ...), copied as they are.
    dpkg -L "$package" | sed -n "s|^$from/\([^/]*\)/.*|\1|p" | sort -u | while read -r top; do
        cp -a "$from/$top" "$sysroot/usr/include/"
    done
    [ -f "$sysroot/usr/include/linux/wireless.h" ]
}

# libgcc's functions the way its Makefile builds them for a soft-float MIPS32 Linux target
# (libgcc/config.host: mips/t-mips, t-softfp-sfdf, t-softfp): the soft-fp float routines, and
# libgcc2.c's integer, complex and power helpers. Without a C library (inhibit_libc), hidden so
# that no library that links them exports them. The target headers that GCC's own build would
# generate shrink to the word size: everything else comes from -fbuilding-libgcc's macros.
mips_compiler_runtime() {
    local src=$dir/gcc-src
    local gcc_tar
    gcc_tar=$(ls /usr/src/gcc-12/gcc-12.*.tar.xz)
    rm -rf "$src" "$runtime"
    mkdir -p "$src/target-include" "$runtime/obj"
    tar -xJf "$gcc_tar" -C "$src" --strip-components=1 --wildcards --no-wildcards-match-slash \
        '*/libgcc/libgcc2.[ch]' '*/libgcc/soft-fp' '*/libgcc/config/mips' '*/include' \
        '*/gcc/tsystem.h' '*/gcc/coretypes.h'
    printf '#ifndef USED_FOR_TARGET\n#define USED_FOR_TARGET\n#endif\n' >"$src/target-include/tconfig.h"
    printf '#define UNITS_PER_WORD 4\n#define MIN_UNITS_PER_WORD 4\n#define OBJECT_FORMAT_ELF 1\n' \
        >"$src/target-include/tm.h"
    : >"$src/target-include/libgcc_tm.h"

    local cc=("$triple-gcc" $cpu_flags -O2 -G 0 -fPIC -fvisibility=hidden -fbuilding-libgcc
        -fno-stack-protector -DIN_LIBGCC2 -Dinhibit_libc -nostdinc -isystem "$gcc_include"
        -I"$src/target-include" -I"$src/libgcc" -I"$src/libgcc/config/mips" -I"$src/libgcc/soft-fp"
        -I"$src/gcc" -I"$src/include" -Wno-missing-prototypes -Wno-type-limits)
    local jobs_list=$runtime/obj/jobs
    : >"$jobs_list"
    local mode int fn
    for mode in sf df; do
        for fn in add${mode}3 sub${mode}3 mul${mode}3 div${mode}3 neg${mode}2 eq${mode}2 ge${mode}2 \
            le${mode}2 unord${mode}2; do
            echo "soft-fp/$fn.c $fn" >>"$jobs_list"
        done
        for int in si di; do
            for fn in fix$mode$int fixuns$mode$int float$int$mode floatun$int$mode; do
                echo "soft-fp/$fn.c $fn" >>"$jobs_list"
            done
        done
    done
    echo "soft-fp/extendsfdf2.c extendsfdf2" >>"$jobs_list"
    echo "soft-fp/truncdfsf2.c truncdfsf2" >>"$jobs_list"
    # libgcc/Makefile.in's lib2funcs and LIB2_DIVMOD_FUNCS, less what soft-fp replaces, what
    # this target has no mode for (XF, TF, HF) and what only non-ELF or collect2 systems use.
    for fn in _muldi3 _negdi2 _lshrdi3 _ashldi3 _ashrdi3 _cmpdi2 _ucmpdi2 _absvsi2 _absvdi2 \
        _addvsi3 _addvdi3 _subvsi3 _subvdi3 _mulvsi3 _mulvdi3 _negvsi2 _negvdi2 _ffssi2 _ffsdi2 \
        _clz _clzsi2 _clzdi2 _ctzsi2 _ctzdi2 _popcount_tab _popcountsi2 _popcountdi2 _paritysi2 \
        _paritydi2 _powisf2 _powidf2 _mulsc3 _muldc3 _divsc3 _divdc3 _bswapsi2 _bswapdi2 \
        _clrsbsi2 _clrsbdi2 _divdi3 _moddi3 _divmoddi4 _udivdi3 _umoddi3 _udivmoddi4 _udiv_w_sdiv; do
        echo "libgcc2.c $fn -DL$fn" >>"$jobs_list"
    done
    local source object flags
    while read -r source object flags; do
        printf '%s\0' "${cc[*]} $flags -c $src/libgcc/$source -o $runtime/obj/$object.o"
    done <"$jobs_list" | xargs -0 -P "$jobs" -n 1 sh -c
    rm -f "$runtime/libgcc.a" "$runtime/libgcc_eh.a"
    "$triple-ar" crs "$runtime/libgcc.a" "$runtime"/obj/*.o
    # No unwinder: C code needs none, and the empty archive hides Debian's hard-float one.
    "$triple-ar" crs "$runtime/libgcc_eh.a"

    # The start and end files around every program and shared object.
    local variant
    for variant in crtbegin crtbeginS crtend crtendS; do
        local defines=()
        case $variant in crtbegin*) defines+=(-DCRT_BEGIN) ;; esac
        case $variant in *S) defines+=(-DCRT_SHARED) ;; esac
        "$triple-gcc" $cpu_flags -O2 -fPIC -nostdinc -isystem "$gcc_include" "${defines[@]}" \
            -c "$here/router-runtime/crtstuff.c" -o "$runtime/$variant.o"
    done
}

# Debian's ARM cross runtimes are built for the routers' ABIs (ARMv7-A hard-float, Thumb-2;
# ARMv8-A): the C library's start files aside, they serve musl as they are.
arm_compiler_runtime() {
    local from file
    from=$(dirname "$("$triple-gcc" $cpu_flags -print-libgcc-file-name)")
    rm -rf "$runtime"
    mkdir -p "$runtime"
    for file in libgcc.a crtbegin.o crtbeginS.o crtend.o crtendS.o; do
        cp "$from/$file" "$runtime/"
    done
}

compiler_runtime() {
    case $triple in
    mips*) mips_compiler_runtime ;;
    arm* | aarch64*) arm_compiler_runtime ;;
    *) echo "no compiler runtime for $triple" >&2; return 1 ;;
    esac
}

musl() {
    local src=$dir/musl/source
    if [ ! -f "$src/configure" ]; then
        "$here/fetch-debian-source.sh" musl "$dir/musl"
    fi
    local build=$dir/musl/build
    rm -rf "$build"
    mkdir -p "$build"
    (
        cd "$build"
        CC="$triple-gcc $cpu_flags -B$runtime" CROSS_COMPILE=$triple- \
            "$src/configure" --target="${triple%%-*}-linux-musl" --prefix=/usr --syslibdir=/lib \
            --disable-static --disable-wrapper
        make -j"$jobs"
        make install DESTDIR="$sysroot"
    )
    local loader
    loader=$(cd "$sysroot/lib" && ls ld-musl-*.so.1)
    # Relative, so that it holds inside the sysroot (qemu -L) as on the router.
    ln -sfn ../usr/lib/libc.so "$sysroot/lib/$loader"
    echo "/lib/$loader" >"$dir/loader"
    libc_soname "$sysroot/usr/lib/libc.so"
}

uclibc() {
    local src=$dir/uclibc
    rm -rf "$src"
    mkdir -p "$src"
    tar -xJf /usr/src/uClibc-ng-*.tar.xz -C "$src" --strip-components=1
    local endian=LITTLE
    case $triple in mips-*) endian=BIG ;; esac
    (
        cd "$src"
        make ARCH=mips defconfig
        # The router's C library: soft-float (no FPU), the CPU's -march, C99 math for cJSON,
        # NPTL threads, shared libraries, the stack protector's guard for hardened builds;
        # locales left out, and the loader's cache, which under qemu would be the build
        # machine's /etc/ld.so.cache.
        cat >>.config <<EOF
ARCH_WANTS_${endian}_ENDIAN=y
CONFIG_MIPS_O32_ABI=y
# UCLIBC_HAS_FPU is not set
UCLIBC_HAS_SOFT_FLOAT=y
DO_C99_MATH=y
UCLIBC_HAS_THREADS=y
UCLIBC_HAS_THREADS_NATIVE=y
HAVE_SHARED=y
UCLIBC_HAS_SSP=y
# UCLIBC_HAS_LOCALE is not set
# LDSO_CACHE_SUPPORT is not set
KERNEL_HEADERS="$sysroot/usr/include"
CROSS_COMPILER_PREFIX="$triple-"
UCLIBC_EXTRA_CFLAGS="$cpu_flags"
RUNTIME_PREFIX="/"
DEVEL_PREFIX="/usr/"
EOF
        make ARCH=mips olddefconfig
        for option in "ARCH_WANTS_${endian}_ENDIAN=y" "UCLIBC_HAS_SOFT_FLOAT=y" "DO_C99_MATH=y" \
            "UCLIBC_HAS_SSP=y"; do
            grep -qx "$option" .config || { echo "uClibc-ng .config lacks $option" >&2; exit 1; }
        done
        make -j"$jobs" ARCH=mips CC="$triple-gcc -B$runtime" LIBGCC_A="$runtime/libgcc.a" all
        make ARCH=mips CC="$triple-gcc -B$runtime" LIBGCC_A="$runtime/libgcc.a" \
            PREFIX="$sysroot" install
    )
    # Its link scripts name the libraries by their paths on the router.
    grep -l 'GNU ld script' "$sysroot"/usr/lib/*.so | while read -r script; do
        sed -i -e "s| /lib/| $sysroot/lib/|g" -e "s| /usr/lib/| $sysroot/usr/lib/|g" "$script"
    done
    local libc_file
    libc_file=$sysroot/lib/$(readlink "$sysroot/lib/libc.so.0")
    libc_soname "$libc_file"
    # The loader that the C library itself needs.
    "$triple-readelf" -d "$libc_file" | sed -n 's|.*(NEEDED).*\[\(ld-.*\)\]|/lib/\1|p' >"$dir/loader"
    [ -s "$dir/loader" ]
}

# The name by which what links the C library needs it: its soname, or (musl has none) its file name.
libc_soname() {
    local soname
    soname=$("$triple-readelf" -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    echo "${soname:-$(basename "$1")}" >"$dir/libc-soname"
}

# The cross compiler sees only the sysroot's headers and libraries and the runtime above:
# neither glibc's nor the hard-float libgcc of Debian's cross toolchain, nor any C++ runtime.
write_specs() {
    local loader
    loader=$(cat "$dir/loader")
    cat >"$specs" <<EOF
%rename cpp_unique_options router_cpp_unique_options
*cpp_unique_options:
-nostdinc -isystem $sysroot/usr/include -isystem $gcc_include %(router_cpp_unique_options)

*link_libgcc:
-L$runtime -L$sysroot/lib -L$sysroot/usr/lib

*libgcc:
$runtime/libgcc.a

*startfile:
%{!shared:%{static:$sysroot/usr/lib/crt1.o;!no-pie:$sysroot/usr/lib/Scrt1.o;:$sysroot/usr/lib/crt1.o}} $sysroot/usr/lib/crti.o %{static:$runtime/crtbegin.o;shared|!no-pie:$runtime/crtbeginS.o;:$runtime/crtbegin.o}

*endfile:
%{static:$runtime/crtend.o;shared|!no-pie:$runtime/crtendS.o;:$runtime/crtend.o} $sysroot/usr/lib/crtn.o

%rename link router_link
*link:
%(router_link) -nostdlib %{!shared:-dynamic-linker $loader}

EOF
}

# What every step is built from: the target, the CPU, and the recipes themselves.
inputs="$triple $cpu_flags $(cat "$0" "$here/router-runtime/crtstuff.c" | cksum)"
stamps_match() {
    local name
    for name in kernel-headers compiler-runtime "$libc"; do
        [ -f "$dir/$name.done" ] && [ "$(cat "$dir/$name.done")" = "$inputs" ] || return 1
    done
}

# The build cache's key: the recipes and everything they read: the compilers, Debian's source
# packages and the kernel headers. Without a known musl version it is not kept.
source "$here/cache.sh"
arch=$(dpkg-architecture -t "$triple" -qDEB_HOST_ARCH 2>/dev/null)
libc_version=
case $libc in
musl) libc_version=$("$here/fetch-debian-source.sh" --version musl) ;;
uclibc) libc_version=$(ls /usr/src/uClibc-ng-*.tar.xz) ;;
esac
key=
if [ -n "$libc_version" ]; then
    key=$libc-$triple-$(cache_key "$libc $libc_version" "$triple" "$cpu_flags" \
        "$("$triple-gcc" -v 2>&1 | tail -n 1)" \
        "$(dpkg-query -W -f='${Package} ${Version}\n' gcc-12-source uclibc-source "linux-libc-dev-$arch-cross" 2>/dev/null)" \
        -- "$0" "$here/router-runtime/crtstuff.c" "$here/fetch-debian-source.sh")
fi

# The sysroot's link scripts name it by its folder: one taken from the cache is moved here.
relocate() {
    local from
    from=$(cat "$dir/origin")
    [ "$from" = "$dir" ] && return 0
    # musl's libc.so is the library itself: there may be no script at all.
    { grep -l 'GNU ld script' "$sysroot"/usr/lib/*.so 2>/dev/null || true; } | while read -r script; do
        sed -i "s|$from/|$dir/|g" "$script"
    done
    echo "$dir" >"$dir/origin"
}

if ! stamps_match; then
    if [ -n "$key" ] && rm -rf "$runtime" "$sysroot" && cache_get router-sysroot "$key" "$dir"; then
        relocate
        for name in kernel-headers compiler-runtime "$libc"; do printf '%s\n' "$inputs" >"$dir/$name.done"; done
        echo "router sysroot: $libc for $triple from the cache ($(cache_root)/router-sysroot/$key)" >&2
    else
        step kernel-headers "$inputs" kernel_headers
        step compiler-runtime "$inputs" compiler_runtime
        step "$libc" "$inputs" "$libc"
        echo "$dir" >"$dir/origin"
        [ -z "$key" ] || cache_put router-sysroot "$key" "$dir" runtime sysroot loader libc-soname origin
    fi
fi
write_specs
echo "router sysroot: $libc for $triple ($cpu_flags) in $sysroot" >&2
