#!/usr/bin/env bash
# The program's --audio (audio file -> built-in modem -> the station's pipeline: reports, JSON
# lines, the archive) beside modem_decode (the modem alone) on the same 10-minute 48 kHz file, in
# one run, so that the station's share shows: seconds, times real time and peak memory of each.
# The file: the noise sweep's 12 dB beacons (tools/g3ruh_sweep), repeated to 10 minutes, a beacon
# about every quarter second (the most frames a minute of audio can hold).
# Usage: bench/audio_station.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target talvori1_decoder modem_decode g3ruh_sweep >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=600

"$build/tools/g3ruh_sweep" "$work" 48000 clean 100 >/dev/null
python3 - "$work/clean_48000_12.wav" "$work/ten_minutes.wav" "$seconds" <<'PY'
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

# One line per run: what ran, wall seconds, times real time, processor seconds, peak RSS in kB.
measure() {
  local what=$1
  shift
  /usr/bin/time -v "$@" >"$work/out.txt" 2>"$work/time.txt"
  awk -v what="$what" -v audio="$seconds" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { rss = $2 }
    END { printf "| %s | %.2f | %.0f | %.2f | %d |\n", what, wall, audio / wall, user + sys, rss }' \
    "$work/time.txt"
}

echo "| Run (${seconds} s of 48 kHz audio) | wall s | x real time | CPU s | peak RSS kB |"
echo "|---|---|---|---|---|"
measure "modem_decode (the modem alone)" "$build/bench/modem_decode" "$work/ten_minutes.wav"
measure "--audio (text report)" "$build/talvori1_decoder" --audio "$work/ten_minutes.wav"
measure "--audio --json" "$build/talvori1_decoder" --audio "$work/ten_minutes.wav" --json
measure "--audio --json --archive" "$build/talvori1_decoder" --audio "$work/ten_minutes.wav" \
  --json --archive "$work/a.sqlite"
echo "frames: $(grep -c '' "$work/out.txt") JSON lines of the last run"
