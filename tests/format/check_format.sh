#!/usr/bin/env bash
# Fails when a C++ source file of the project differs from what clang-format
# makes of it with the project's .clang-format, naming each such file.
set -euo pipefail

root=${1:?usage: check_format.sh SOURCE_DIR}
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

status=0
checked=0
while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file: differs from .clang-format (clang-format -i $file)" >&2
        status=1
    fi
done < <(find src tests fuzz bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

[ "$status" -eq 0 ] && echo "$checked source files match .clang-format"
exit "$status"
