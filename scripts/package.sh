#!/usr/bin/env bash
# Builds the Debian package talvori1-decoder_<version>_<arch>.deb with CPack from a build tree
# (default build/, configured as test.sh configures it when it is not yet) and prints its path.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build}")
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTALVORI_WERROR=ON >/dev/null
fi
# The program builds its window module; the manual page and changelog are compressed.
cmake --build "$dir" -j2 --target talvori1_decoder talvori_package_docs >/dev/null
rm -f "$dir"/package/talvori1-decoder_*.deb
cpack --config "$dir/CPackConfig.cmake" -G DEB >/dev/null
ls "$dir"/package/talvori1-decoder_*.deb
