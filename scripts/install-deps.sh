#!/usr/bin/env bash
# Installs every Debian package the project needs; does nothing when all are
# present. Runs apt-get update at most once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config g++-multilib
    qt6-base-dev libgl-dev
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
    libphp8.2-embed php8.2-dev php8.2-mbstring
    libsystemd-dev openssl clang-format
    # cpack's dependency scan, lintian for the packages, and systemd-analyze
    # for the unit check (the package does not make systemd the init of a
    # container)
    dpkg-dev lintian systemd
    libzip-dev libcurl4-openssl-dev libmicrohttpd-dev libssl-dev libgmime-3.0-dev libshp-dev
    libgtest-dev libgmock-dev
    # promtool checks the server's /metrics in the tests
    prometheus
    python3 python3-aiosmtpd python3-pyftpdlib python3-openssl python3-dbfread
    xvfb xauth fonts-dejavu-core
    # the dashboard's password hashes; its pages tested in a real browser
    libsodium-dev chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All packages present."; exit 0; }

# Root runs apt-get itself; anyone else goes through sudo. The environment is
# passed through env(1) so that it survives sudo's reset in both cases.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
echo "Installing: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
