#!/usr/bin/env bash
# Pictures of the main window with jobs in its pages, drawn under Xvfb over a
# fixture database: OUT.png (start page), OUT-failed.png, OUT-log.png.
# Usage: scripts/screenshot-main.sh [OUT.png]   (default /tmp/zavuzada-main.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-/tmp/zavuzada-main.png}
"$root/scripts/start-firebird.sh" >/dev/null
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target zz_gui_screenshot
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/tests/gui/mainwindow/zz_gui_screenshot" "$out"
