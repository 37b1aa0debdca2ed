#!/usr/bin/env bash
# Installs the Debian 12 packages Scrivet builds and tests with; runs apt-get
# only when something is missing, so a second run does nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libgl-dev
  qtkeychain-qt6-dev libpoppler-qt6-dev
  libsqlite3-dev zlib1g-dev libbenchmark-dev libxcb1-dev
  python3 unzip zip clang-format
  # The tests check with clang that the fuzz targets still compile with it.
  clang
  dbus dbus-x11 gnome-keyring libsecret-tools desktop-file-utils appstream
  # The families the screens fall back on (sans, serif and a fixed-width
  # face for the monospaced text) and the font configuration that finds them.
  fontconfig fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Packages are missing and this is not root: run as root, or install them with apt-get." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
