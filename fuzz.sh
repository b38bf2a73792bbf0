#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address + undefined sanitizers) and runs each one
# for SECONDS (default 30) on a copy of its seed corpus. Prints executions and crashes per target.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-30}
scripts/deps.sh test >&2
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTALVORI_FUZZ=ON -DTALVORI_WERROR=ON -DTALVORI_GUI=OFF -DTALVORI_TESTS=OFF -DTALVORI_BENCH=OFF >/dev/null
targets=$(sed -n 's/^talvori_fuzz_target(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j2 --target $(printf 'fuzz_%s ' $targets) >/dev/null

failed=0
for t in $targets; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  log="build-fuzz/fuzz_$t.log"
  if build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
       -artifact_prefix="build-fuzz/crash_${t}_" "$work" >"$log" 2>&1; then
    status=ok
  else
    status=CRASH; failed=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  printf '%-12s %-6s %12s executions in %ss  (log: %s)\n' "$t" "$status" "${execs:-?}" "$seconds" "$log"
  rm -rf "$work"
done
exit $failed
