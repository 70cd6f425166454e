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

# What every build of the project needs on the desktop.
BUILD_PACKAGES=(cmake make g++ gcc binutils pkg-config libcjson-dev googletest libgtest-dev libgmock-dev
    libcpp-httplib-dev libcli11-dev)
