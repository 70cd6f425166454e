# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Installs the Debian packages given as arguments that are not installed yet, and only those:
# never an upgrade of what is there.
install_missing_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root (sudo apt-get install --no-upgrade ${missing[*]}) or run this script as root." >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-upgrade --no-install-recommends "${missing[@]}"
}

# What every build of the project needs on the desktop: Boost's Asio and Beast (header-only) for
# the development host's HTTP side, cpp-httplib for the tests' HTTP client; ccache keeps compiled
# objects in the build cache (cmake/cache.sh).
BUILD_PACKAGES=(cmake make g++ gcc binutils pkg-config libcjson-dev googletest libgtest-dev libgmock-dev
    libboost-dev libcpp-httplib-dev libcli11-dev ccache)

# scripts/run: the curl lines it prints, and the development host's walk-through (docs/).
RUN_PACKAGES=(curl)

# The router's CPU: cross compilers for MIPS (both byte orders) and ARM (32-bit hard-float and
# 64-bit), qemu-user to run their tests, and dpkg-dev for apt-get source (cJSON is built from
# Debian's source package for every cross build) and dpkg-architecture; Ninja, which OpenWrt builds
# with, for the SDK test.
CROSS_PACKAGES=(g++-mipsel-linux-gnu g++-mips-linux-gnu g++-arm-linux-gnueabihf g++-aarch64-linux-gnu
    qemu-user dpkg-dev ninja-build)

# The C libraries routers ship, for MIPS32 release 1 without an FPU and for ARM: libgcc's sources
# for the MIPS compiler runtime, uClibc-ng's sources and the kernel headers (musl comes with
# apt-get source), all built with the cross compilers above (cmake/build-router-sysroot.sh).
ROUTER_LIBC_PACKAGES=(gcc-12-source uclibc-source linux-libc-dev-mipsel-cross linux-libc-dev-mips-cross
    linux-libc-dev-armhf-cross linux-libc-dev-arm64-cross)

# bench/run only: instruction counts, nanoseconds per call, requests per second.
BENCH_PACKAGES=(valgrind libbenchmark-dev wrk curl jq)

# Checks run by hand on the work tree: clang-format -i on every file written, valgrind over the
# unit tests; reuse for the licence lines of every file; git, where the tree is a checkout, to
# check that the list of the project's files made without it is git's.
CHECK_PACKAGES=(clang-format valgrind reuse git)

# scripts/fuzz: clang with libFuzzer and the sanitizer runtimes, and what the targets link.
FUZZ_PACKAGES=(cmake make pkg-config clang-14 libclang-rt-14-dev libcjson-dev libcpp-httplib-dev ccache)

# tests/browser: the management page in Debian's chromium (driven by playwright-core from npm,
# which never downloads a browser here), with a font to render it.
BROWSER_PACKAGES=(chromium fonts-dejavu-core)

# The browser tests' runner: the machine's own Node.js when it is 18 (Debian 12's) or newer, with
# its npm; Debian's nodejs and npm otherwise.
install_node() {
    if ! command -v node >/dev/null 2>&1; then
        install_missing_packages nodejs npm || return 1
    fi
    local major
    major=$(node -p 'process.versions.node.split(".")[0]')
    if [ "$major" -lt 18 ]; then
        echo "Node.js $(node --version) at $(command -v node) is older than 18, which the browser tests need;" >&2
        echo "put Debian 12's nodejs (18) or a newer one first on PATH." >&2
        return 1
    fi
    command -v npm >/dev/null 2>&1 || install_missing_packages npm
}
