#!/usr/bin/env bash
# Installs the Debian packages pointchip needs to build, run and test, where
# they are missing.
set -euo pipefail

PACKAGES=(cmake g++ make pkg-config libpng-dev zlib1g-dev libsdl2-dev libx11-dev libgtest-dev libbenchmark-dev
          clang libclang-rt-14-dev xvfb xdotool x11-apps x11-utils dbus-daemon shared-mime-info python3)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
