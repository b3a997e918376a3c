#!/usr/bin/env bash
# Queues one more set of demo documents (WZ, FV, OF, ZD) into the running
# demo's database, as the ERP would, and wakes the worker.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -f "$run/database" ] || die "no demo database: start ./scripts/demo.sh first"
number=$(queue_documents)
echo "Queued WZ $number/26, FV $number/26, OF $number/26, ZD $number/26 in $(db_location)"
