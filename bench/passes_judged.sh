#!/usr/bin/env bash
# --passes --archive on an archive of many beacons (default 100,000, about a year of passes from
# 2019-01-01), without elements (the plain pass list) and with elements (each heard pass beside
# its prediction). Prints the best of three wall-clock times of each.
# Usage: bench/passes_judged.sh [BUILD_DIR] [BEACONS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
beacons=${2:-100000}
cmake --build "$build" -j2 --target talvori1_decoder make_archive >/dev/null
exe=$build/talvori1_decoder
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/make_archive" "$work/archive.sqlite" "$beacons"
# A sun-synchronous orbit (catalogue number 28057 of Vallado's set) with its epoch moved to the
# archive's first day, both checksums recomputed.
python3 - "$work/elements.tle" <<'PY'
import sys
def checksum(line):
    return sum(int(c) if c.isdigit() else c == '-' for c in line[:68]) % 10
l1 = "1 28057U 03049A   19001.00000000  .00000060  00000-0  35940-4 0  183"
l2 = "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"[:68]
open(sys.argv[1], "w").write("%s%d\n%s%d\n" % (l1, checksum(l1), l2, checksum(l2)))
PY

# The best of three runs of a command, in microseconds.
best_of_three() {
  local best=0
  for _ in 1 2 3; do
    local start=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1
    local took=$((${EPOCHREALTIME/./} - start))
    if [ "$best" -eq 0 ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}

station=(--lat 38.7 --lon -9.1 --alt 50)
passes=$("$exe" --passes --archive "$work/archive.sqlite" | tail -1)
plain=$(best_of_three "$exe" --passes --archive "$work/archive.sqlite")
judged=$(best_of_three "$exe" --passes --archive "$work/archive.sqlite" --tle "$work/elements.tle" "${station[@]}")
judged_json=$(best_of_three "$exe" --passes --archive "$work/archive.sqlite" --tle "$work/elements.tle" "${station[@]}" --json)
echo "$beacons beacons, $passes"
for row in "--passes (no elements):$plain" "--passes --tle (heard beside predicted):$judged" \
  "--passes --tle --json:$judged_json"; do
  printf '%-42s %6d ms\n' "${row%%:*}" $((${row##*:} / 1000))
done
