#!/usr/bin/env bash
# Every C++ file of Quarn laid out as .clang-format says: prints each difference and fails when
# there is one. clang-format comes with the 'test' install group (scripts/install.sh test).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null ||
    { echo "clang-format missing: install the 'test' group (scripts/install.sh test)" >&2; exit 1; }
if git rev-parse --git-dir >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files as .clang-format lays them out"
