#!/usr/bin/env bash
# The program's --audio (audio file -> built-in modem -> the station's pipeline: reports, JSON
# lines, the archive) beside modem_decode (the modem alone) on the same 10-minute 48 kHz file, in
# one run, so that the station's share shows: seconds, times real time and peak memory of each.
# The file: the noise sweep's 12 dB beacons (tools/g3ruh_sweep), repeated to 10 minutes: about
# 3.5 beacons a second, back to back, so the station's work per frame weighs its most. A 1-minute
# cut shows that memory does not grow with the length.
# Usage: bench/audio_station.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target talvori1_decoder modem_decode g3ruh_sweep >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=600

"$build/tools/g3ruh_sweep" "$work" 48000 clean 100 >/dev/null
# SRC repeated into DST up to SECONDS.
repeat_wav() {
  python3 - "$@" <<'PY'
import sys, wave
src, dst, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
with wave.open(src) as w:
    params, frames = w.getparams(), w.readframes(w.getnframes())
want = seconds * params.framerate * params.sampwidth
with wave.open(dst, "wb") as out:
    out.setparams(params)
    while want > 0:
        out.writeframes(frames[:want])
        want -= len(frames)
PY
}
repeat_wav "$work/clean_48000_12.wav" "$work/ten_minutes.wav" "$seconds"
repeat_wav "$work/clean_48000_12.wav" "$work/one_minute.wav" 60

# One line per run: what ran, wall seconds, times real time by the wall clock and by processor
# time (the machine's other work left out), processor seconds, peak RSS in kB.
measure() {
  local what=$1 audio=$2
  shift 2
  /usr/bin/time -v "$@" >"$work/out.txt" 2>"$work/time.txt"
  awk -v what="$what" -v audio="$audio" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { rss = $2 }
    END { cpu = user + sys
          printf "| %s | %d | %.2f | %.0f | %.0f | %.2f | %d |\n", what, audio, wall, audio / wall, audio / cpu, cpu, rss }' \
    "$work/time.txt"
}

echo "| Run (48 kHz) | audio s | wall s | x real time (wall) | x real time (CPU) | CPU s | peak RSS kB |"
echo "|---|---|---|---|---|---|---|"
ten=$work/ten_minutes.wav
measure "modem_decode (the modem alone)" "$seconds" "$build/bench/modem_decode" "$ten"
measure "--audio (text report)" "$seconds" "$build/talvori1_decoder" --audio "$ten"
measure "--audio --json" "$seconds" "$build/talvori1_decoder" --audio "$ten" --json
measure "--audio --json --archive" "$seconds" "$build/talvori1_decoder" --audio "$ten" --json \
  --archive "$work/a.sqlite"
echo "(frames: $(grep -c '' "$work/out.txt") JSON lines in the last run)"
measure "--audio --json --archive, 1 minute" 60 "$build/talvori1_decoder" --audio \
  "$work/one_minute.wav" --json --archive "$work/b.sqlite"
