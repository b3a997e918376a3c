#!/usr/bin/env bash
# Installs what is missing, starts the Firebird server, builds and starts the
# program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/start-firebird.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/app/main/zavuzada" "$@"
