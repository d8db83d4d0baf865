#!/usr/bin/env bash
# Installs the Debian packages Qeromux needs to build, run and test, skipping
# what is installed already.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6dbus6
    libmpv-dev libx11-dev libgpod-dev
    ffmpeg libavformat-dev libavcodec-dev libavutil-dev
    xvfb xauth x11-utils openbox dbus xdotool
    at-spi2-core python3-pyatspi python3-dbus python3-gi
    fonts-dejavu-core xdg-utils
    dpkg-dev file desktop-file-utils appstream lintian man-db
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
