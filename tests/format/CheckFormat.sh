#!/usr/bin/env bash
# Every tracked C and C++ file is formatted as .clang-format says; names the
# files that are not. Skipped (exit 77) without clang-format or outside git.
# Usage: CheckFormat.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed: format check skipped"
    exit 77
fi
if ! files=$(git ls-files -- '*.h' '*.c' '*.cpp' 2>/dev/null) || [ -z "$files" ]; then
    echo "not a git checkout: format check skipped"
    exit 77
fi
# shellcheck disable=SC2086
if ! printf '%s\n' $files | xargs clang-format --dry-run -Werror; then
    echo "Run clang-format -i on the files above."
    exit 1
fi
echo "$(printf '%s\n' $files | wc -l) files formatted."
