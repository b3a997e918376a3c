#!/usr/bin/env bash
# Takes a picture of the demo's window when it runs on the virtual X server
# (no display). Needs ImageMagick's import, installed here on first use.
# Usage: scripts/demo/screenshot.sh [OUTPUT.png]   (default /tmp/zavuzada-demo.png)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=${1:-/tmp/zavuzada-demo.png}
[ -f "$run/display.env" ] || die "no virtual display recorded: is ./scripts/demo.sh running without \$DISPLAY?"
if ! command -v import >/dev/null; then
    echo "Installing imagemagick (for import)"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends imagemagick >/dev/null
fi
# shellcheck disable=SC1091
set -a
source "$run/display.env"
set +a
import -window root "$out"
echo "$out"
