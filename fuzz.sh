#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address + undefined sanitizers) and runs them one after
# the other, each on a copy of its corpus. Prints executions, executions per second and crashes
# per target.
#
# Usage: ./fuzz.sh [-r RUNS] [-m] [SECONDS] [TARGET...]
#   SECONDS  time budget per target (default 30; 0: none)
#   -r RUNS  executions budget per target as well (default: none); a target stops at the first
#            budget it spends
#   -m       minimise each target's grown corpus (-merge=1 into a fresh directory) and replace
#            fuzz/corpus/TARGET with it
#   TARGET   only these targets (default: every one in fuzz/CMakeLists.txt)
# A target with a dictionary fuzz/TARGET.dict runs with it; fuzz/coverage_ignore.txt names the
# code that the build leaves without coverage instrumentation.
set -euo pipefail
cd "$(dirname "$0")"
runs=-1
merge=0
while getopts 'r:m' opt; do
  case $opt in
    r) runs=$OPTARG ;;
    m) merge=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:-30}
shift $(($# > 0 ? 1 : 0))

scripts/deps.sh test >&2
# The ignore list goes into the flags under a name made of its content: a changed list changes the
# flags, so the build (and ccache) compiles everything again.
mkdir -p build-fuzz
ignorelist="$PWD/build-fuzz/coverage_ignore_$(sha1sum fuzz/coverage_ignore.txt | cut -c1-12).txt"
cp fuzz/coverage_ignore.txt "$ignorelist"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
-fsanitize-coverage-ignorelist=$ignorelist" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTALVORI_FUZZ=ON -DTALVORI_GUI=OFF -DTALVORI_TESTS=OFF -DTALVORI_BENCH=OFF >/dev/null
targets=${*:-$(sed -n 's/^talvori_fuzz_target(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)}
cmake --build build-fuzz -j2 --target $(printf 'fuzz_%s ' $targets) >/dev/null

# A smaller quarantine than AddressSanitizer's 256 MiB: it still holds the memory freed by
# thousands of executions, and the allocator no longer takes fresh pages for every one.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

failed=0
for t in $targets; do
  max_len=$(sed -n "s/^talvori_fuzz_target($t \([0-9]*\) .*/\1/p" fuzz/CMakeLists.txt)
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  log="build-fuzz/fuzz_$t.log"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  if build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" \
       "${dict[@]}" -print_final_stats=1 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/crash_${t}_" \
       "$work" >"$log" 2>&1; then
    status=ok
  else
    status=CRASH; failed=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-14s %-6s %12s executions, %7s per second  (log: %s)\n' \
    "$t" "$status" "${execs:-?}" "${rate:-?}" "$log"
  if [ $merge = 1 ] && [ $status = ok ]; then
    fresh=$(mktemp -d)
    build-fuzz/fuzz/fuzz_$t -merge=1 -max_len="$max_len" "$fresh" "$work" \
      >"build-fuzz/merge_$t.log" 2>&1
    rm -rf "fuzz/corpus/$t"
    mv "$fresh" "fuzz/corpus/$t"
    chmod 755 "fuzz/corpus/$t"
    echo "               corpus: $(ls "fuzz/corpus/$t" | wc -l) inputs in fuzz/corpus/$t"
  fi
  rm -rf "$work"
done
exit $failed
