#!/usr/bin/env bash
# The built-in 9600 bps modem side by side with Dire Wolf's atest (default, and -P + -F 1: several
# slicers and single-bit fixing), in one run:
#   1. Dire Wolf's own test file, gen_packets -B9600 -n 100: frames right and false;
#   2. the noise sweep (tools/g3ruh_sweep): N beacons per step at Eb/N0 5..14 dB, at 48 and
#      44.1 kHz, clean and with each impairment; the fraction decoded per step and the Eb/N0 at
#      which each decoder reaches 90 % (linear between steps);
#   3. one hour of noise alone at 48 kHz: false frames;
#   4. speed (times real time, one core) and peak memory, on 10 s and on one hour of audio.
# Usage: bench/modem_compare.sh [-n BEACONS] [-s] [BUILD_DIR]
#   -n BEACONS  beacons per step (default 50)
#   -s          skip the hour of noise (parts 3 and 4's hour)
set -euo pipefail
cd "$(dirname "$0")/.."
beacons=50
hour=1
while getopts 'n:s' opt; do
  case $opt in
    n) beacons=$OPTARG ;;
    s) hour=0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-build}
cmake --build "$build" -j2 --target modem_decode g3ruh_sweep >/dev/null
decode=$build/bench/modem_decode
sweep=$build/tools/g3ruh_sweep
score=bench/modem_score.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frames right and false of each decoder on FILE against EXPECTED (a hex list or gen_packets):
# prints "ours_right ours_false atest_right atest_false best_right best_false".
score_all() {
  local file=$1 expected=$2
  "$decode" "$file" >"$work/ours.txt" 2>/dev/null
  atest -B9600 -h "$file" >"$work/atest.txt" 2>&1 || true
  atest -B9600 -h -P + -F 1 "$file" >"$work/best.txt" 2>&1 || true
  echo "$($score ours "$work/ours.txt" "$expected") $($score atest "$work/atest.txt" "$expected")" \
    "$($score atest "$work/best.txt" "$expected")"
}

echo "=== 1. gen_packets -B9600 -n 100 (right / false)"
gen_packets -B9600 -n 100 -o "$work/gp.wav" >/dev/null 2>&1
read -r o_r o_f a_r a_f b_r b_f < <(score_all "$work/gp.wav" gen_packets)
printf '%-22s %5s %5s\n' decoder right false
printf '%-22s %5s %5s\n' "modem_decode" "$o_r" "$o_f" "atest" "$a_r" "$a_f" \
  "atest -P + -F 1" "$b_r" "$b_f"

echo
echo "=== 2. Noise sweep: fraction of $beacons beacons decoded per Eb/N0 (dB); false frames"
# The Eb/N0 at which a row of fractions (for 5..14 dB) first reaches 0.9.
at90() {
  awk '{ for (i = 1; i <= NF; i++) if ($i >= 0.9) {
           if (i == 1) { print "<=5"; exit }
           printf "%.1f\n", 4 + (i - 1) + (0.9 - $(i - 1)) / ($i - $(i - 1)); exit }
         print ">14" }'
}
printf '%-6s %-11s %-16s' rate impairment decoder
for e in $(seq 5 14); do printf '%5s' "$e"; done
printf '%7s %6s\n' '90%at' false
for rate in 48000 44100; do
  for imp in clean clock+0.3% clock-0.3% dc lowgain inverted deemphasis; do
    "$sweep" "$work" "$rate" "$imp" "$beacons"
    declare -A row=() falses=()
    for e in $(seq 5 14); do
      read -r o_r o_f a_r a_f b_r b_f < <(score_all "$work/${imp}_${rate}_$e.wav" \
                                                    "$work/${imp}_${rate}.hex")
      row[ours]+=" $(awk "BEGIN{printf \"%.2f\", $o_r/$beacons}")"
      row[atest]+=" $(awk "BEGIN{printf \"%.2f\", $a_r/$beacons}")"
      row[best]+=" $(awk "BEGIN{printf \"%.2f\", $b_r/$beacons}")"
      falses[ours]=$((${falses[ours]:-0} + o_f))
      falses[atest]=$((${falses[atest]:-0} + a_f))
      falses[best]=$((${falses[best]:-0} + b_f))
      rm -f "$work/${imp}_${rate}_$e.wav"
    done
    for d in ours atest best; do
      case $d in ours) name=modem_decode ;; atest) name=atest ;; best) name="atest -P + -F 1" ;; esac
      printf '%-6s %-11s %-16s' "$rate" "$imp" "$name"
      for f in ${row[$d]}; do printf '%5s' "$f"; done
      printf '%7s %6s\n' "$(echo "${row[$d]}" | at90)" "${falses[$d]}"
    done
  done
done

echo
echo "=== 3./4. Noise alone, speed and memory"
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
speed() { "$decode" "$1" 2>&1 >/dev/null | sed -n 's/.*: \([0-9]*\)x real time/\1/p'; }
atest_speed() { atest -B9600 "$@" 2>&1 | sed -n 's/.*seconds\. *\([0-9.]*\) x realtime.*/\1/p'; }
"$sweep" "$work" 48000 clean 40
file10=$work/clean_48000_12.wav
printf '%-34s %10s %12s\n' "" "x realtime" "peak memory"
printf '%-34s %10s %9s kB\n' "modem_decode, 12 dB, 48 kHz" "$(speed "$file10")" \
  "$(peak_kb "$decode" "$file10")"
printf '%-34s %10s\n' "atest, 12 dB, 48 kHz" "$(atest_speed "$file10")"
printf '%-34s %10s\n' "atest -P + -F 1, 12 dB, 48 kHz" "$(atest_speed -P + -F 1 "$file10")"
if [ $hour = 1 ]; then
  "$sweep" "$work" 48000 noise
  noise=$work/noise_48000.wav
  "$decode" "$noise" >"$work/noise.txt" 2>"$work/noise_speed.txt"
  printf '%-34s %10s %9s kB   false frames: %s\n' "modem_decode, 1 h of noise" \
    "$(sed -n 's/.*: \([0-9]*\)x real time/\1/p' "$work/noise_speed.txt")" \
    "$(peak_kb "$decode" "$noise")" "$(grep -c . "$work/noise.txt" || true)"
  atest -B9600 "$noise" >"$work/noise_atest.txt" 2>&1 || true
  printf '%-34s %10s %12s   false frames: %s\n' "atest, 1 h of noise" \
    "$(sed -n 's/.*seconds\. *\([0-9.]*\) x realtime.*/\1/p' "$work/noise_atest.txt")" "" \
    "$(grep -c '^DECODED\[' "$work/noise_atest.txt" || true)"
fi
