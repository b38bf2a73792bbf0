#!/usr/bin/env bash
# The old decoder (kept in bench/old_decoder.*) against the new one on this tree:
#  1. check_reports: both give the same records and reports, in both languages, for every case
#     of the corpus, in several zones, and the same recording frames;
#  2. a table of old and new: µs per frame (Google Benchmark medians of CPU time), instructions
#     per frame (callgrind), heap allocations per frame (also decoding into a reused record, as a
#     recording is decoded), extraction GB/s and instructions per byte, and memchr over the same
#     recording's FENDs for scale.
# Usage: bench/compare.sh [BUILD_DIR]   (default build; needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target bench_decoder check_reports >/dev/null

# The digests the product gave before the rewrite, one a zone: the corpus is unchanged when they
# still come out.
declare -A golden=(
  [UTC]=e242fb9afcbf0ea6 [BRT3]=27e9344c8fe77975 [America/Sao_Paulo]=9f75113e73314d66
  [Europe/Lisbon]=5a517a13ca696493 [Australia/Lord_Howe]=2ff3cd7375888fdc [Asia/Kolkata]=430598c62db152a8
)
status=0
for zone in UTC BRT3 America/Sao_Paulo Europe/Lisbon Australia/Lord_Howe Asia/Kolkata; do
  line=$(TZ=$zone "$build/bench/check_reports") || status=1
  case $line in *"${golden[$zone]}"*) echo "$line  (golden)" ;; *) echo "$line  (digest differs from ${golden[$zone]})"; status=1 ;; esac
done

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/bench_decoder" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json >"$json" 2>/dev/null

# Instructions of one repetition: the difference between 2n and n repetitions.
instructions() {
  local a b
  a=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/bench_decoder" --repeat "$1" "$2" 2>&1 | sed -n 's/.*Collected : //p')
  b=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/bench_decoder" --repeat "$1" "$((2 * $2))" 2>&1 | sed -n 's/.*Collected : //p')
  echo $(((b - a) / $2))
}
allocations() { "$build/bench/bench_decoder" --repeat "$1" 1000 | cut -d' ' -f1; }

python3 - "$json" "$(instructions old 1000)" "$(instructions new 1000)" "$(allocations old)" "$(allocations new)" \
  "$(instructions extract-old 1)" "$(instructions extract-new 1)" \
  "$(instructions new-into-record 1000)" "$(allocations new-into-record)" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def us(name): return runs[name]["cpu_time"] / 1000.0
def gbs(name): return runs[name]["bytes_per_second"] / 1e9
instr_old, instr_new, alloc_old, alloc_new, xo, xn, instr_into, alloc_into = sys.argv[2:]
size = 67108998  # the 64 MiB recording
rows = [
    ("decode + full report (µs, median CPU)", f"{us('DecodeWithReport/old'):.3f}", f"{us('DecodeWithReport/new'):.3f}"),
    ("report again in Portuguese (µs)", f"{us('ReportInPortuguese/old'):.3f}", f"{us('ReportInPortuguese/new'):.3f}"),
    ("instructions per frame (decode + report)", f"{int(instr_old):,}", f"{int(instr_new):,}"),
    ("heap allocations per frame", alloc_old, alloc_new),
    ("the same into a reused record: µs", "", f"{us('DecodeWithReport/new-into-record'):.3f}"),
    ("  instructions", "", f"{int(instr_into):,}"),
    ("  heap allocations", "", alloc_into),
    ("extraction over 64 MiB (GB/s, median)", f"{gbs('ExtractRecording/old/min_time:2.000'):.2f}", f"{gbs('ExtractRecording/new/min_time:2.000'):.2f}"),
    ("extraction instructions per byte", f"{int(xo) / size:.2f}", f"{int(xn) / size:.2f}"),
    ("memchr over every FEND, the floor of a scan (GB/s)", "", f"{gbs('MemchrFends/min_time:2.000'):.2f}"),
]
w = max(len(r[0]) for r in rows)
print(f"\n{'':{w}}  {'old':>10}  {'new':>10}")
for name, old, new in rows: print(f"{name:{w}}  {old:>10}  {new:>10}")
PY
exit $status
