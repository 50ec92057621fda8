#!/usr/bin/env bash
# Installs the Debian packages pointchip needs, where they are missing:
#   scripts/deps.sh            to build, run and test the host port
#   scripts/deps.sh console    to build the console program with the bundled SDK
#   scripts/deps.sh emulator   to run the console program's tests in the emulator
set -euo pipefail

case "${1:-host}" in
host)
    PACKAGES=(cmake g++ make pkg-config libpng-dev zlib1g-dev libsdl2-dev libx11-dev libxtst-dev libgtest-dev
              libbenchmark-dev clang libclang-rt-14-dev xvfb xdotool x11-apps x11-utils dbus-daemon
              shared-mime-info desktop-file-utils xdg-utils python3 dosfstools mtools unzip
              appstream dpkg-dev lintian gdb) ;;
console)
    PACKAGES=(make zip cmake g++ g++-powerpc-linux-gnu binutils-powerpc-linux-gnu xz-utils) ;;
emulator)
    PACKAGES=(dolphin-emu xvfb libx11-dev libxtst-dev dosfstools mtools) ;;
*)
    echo "usage: scripts/deps.sh [host|console|emulator]" >&2
    exit 2 ;;
esac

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
