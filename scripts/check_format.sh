#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted by .clang-format; lists the files that are not.
# Fix them with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=()
while IFS= read -r -d '' f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done < <(git ls-files -z '*.cpp' '*.hpp')
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "[-] Not formatted (clang-format -i fixes them):" >&2
  printf '    %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "[+] Every C++ file is formatted."
