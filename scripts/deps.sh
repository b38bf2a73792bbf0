#!/usr/bin/env bash
# Installs the Debian packages a build needs, only when one is missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail

run_pkgs=(cmake g++ make ccache libfmt-dev nlohmann-json3-dev libcli11-dev
  libsqlite3-dev libcurl4-openssl-dev libpq-dev libsndfile1-dev pkg-config
  qt6-base-dev qt6-translations-l10n fonts-noto-color-emoji fonts-dejavu-core fonts-dejavu-extra
  libpulse-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev direwolf
  clang-14 libclang-rt-14-dev clang-format postgresql-15 python3-sgp4 dpkg-dev file lintian
  time pulseaudio pulseaudio-utils dbus-daemon python3-numpy)

want=("${run_pkgs[@]}")
[ "${1:-run}" = test ] && want+=("${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "[*] Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
