#!/usr/bin/env bash
# Installs every Debian package the project needs; does nothing when all are
# present. Runs apt-get update at most once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config g++-multilib
    qt6-base-dev libgl-dev
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
    libphp8.2-embed php8.2-dev
    libzip-dev libcurl4-openssl-dev libgmime-3.0-dev libshp-dev
    libgtest-dev libgmock-dev
    python3 python3-aiosmtpd python3-pyftpdlib python3-dbfread
    xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All packages present."; exit 0; }

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO -E apt-get install -y -q --no-install-recommends "${missing[@]}"
