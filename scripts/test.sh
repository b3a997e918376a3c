#!/usr/bin/env bash
# Everything for the test run on a fresh Debian machine: packages, the
# Firebird server, the build and CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/start-firebird.sh"
# Warnings fail the build here, so none slip into the tree.
"$root/scripts/build.sh" -DZAVUZADA_WERROR=ON
cd "${BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${JOBS:-2}" --timeout 600 "$@"
