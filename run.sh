#!/usr/bin/env bash
# Installs what is missing, builds, then starts the window or passes ARGS to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target talvori1_decoder >&2
exec build/talvori1_decoder "$@"
