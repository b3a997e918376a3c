#!/usr/bin/env bash
# Screenshots of the settings dialog's pages, the module editor and the
# contractor picker under Xvfb. Usage: screenshots.sh [output folder]
# (default /tmp/zavuzada-settings-shots). Needs a build (BUILD_DIR, default
# build/) with the target SettingsScreenshots and the local Firebird server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-/tmp/zavuzada-settings-shots}
cmake --build "$build" -j"${JOBS:-2}" --target SettingsScreenshots
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/gui/settings/SettingsScreenshots" "$out"
