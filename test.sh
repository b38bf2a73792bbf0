#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything (warnings are errors in the
# Release build; the sanitizer builds' optimiser-driven false alarms are not) and runs every test.
# In CI (CI=true), or with TALVORI_FULL=1, it also runs the whole suite under AddressSanitizer +
# UndefinedBehaviorSanitizer, the link and queue tests under ThreadSanitizer, and every fuzz
# target for 30 s.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

echo "=== Formatting"
scripts/check_format.sh

run_suite() {  # build dir, extra cmake args..., then -- ctest args...
  local dir=$1; shift
  local cmake_args=() ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_args=("$@")
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTALVORI_WERROR=ON "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j2
  ctest --test-dir "$dir" --output-on-failure -j2 "${ctest_args[@]}"
}

echo "=== Release build: every test"
run_suite build

if [ "${CI:-}" = true ] || [ "${TALVORI_FULL:-}" = 1 ]; then
  echo "=== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORI_SANITIZE=address,undefined \
      -DTALVORI_BENCH=OFF -DTALVORI_WERROR=OFF --
  echo "=== ThreadSanitizer: link and queue tests"
  TSAN_OPTIONS=halt_on_error=1 \
    run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORI_SANITIZE=thread \
      -DTALVORI_GUI=OFF -DTALVORI_BENCH=OFF -DTALVORI_WERROR=OFF -- -L concurrency
  echo "=== Fuzzing: 30 s per target"
  ./fuzz.sh 30
fi
