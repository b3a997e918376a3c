#!/usr/bin/env bash
# The README's run command used to live here: it is the demo now.
exec "$(dirname "$0")/demo.sh" "$@"
