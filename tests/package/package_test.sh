#!/usr/bin/env bash
# The Debian package of this tree: built by scripts/package.sh, its contents and dependencies,
# the program run from the package's files unpacked into a temporary root (the self-test and the
# reference recording), the station's unit checked by systemd-analyze and the package by lintian
# where those tools are present.
# Usage: tests/package/package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$src/scripts/package.sh" "$build" | tail -n 1)
[[ $(basename "$deb") =~ ^talvori1-decoder_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package name: $deb"
echo "[*] $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
recording=2026-09-06_qn5rva_portable_talvori-1.kss
for f in ./usr/bin/talvori1_decoder \
  ./usr/lib/talvori1_decoder/libtalvori_window.so \
  ./usr/share/talvori1_decoder/$recording \
  ./usr/share/talvori1_decoder/talvori1_icon.ico \
  ./usr/share/applications/talvori1_decoder.desktop \
  ./usr/share/icons/hicolor/256x256/apps/talvori1_decoder.png \
  ./usr/share/man/man1/talvori1_decoder.1.gz \
  ./usr/share/doc/talvori1-decoder/copyright \
  ./usr/share/doc/talvori1-decoder/changelog.gz \
  ./lib/systemd/system/talvori1-station.service; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
# Nothing of the build tree: no tests, tools or static libraries.
if grep -E '\.a$|_tests$|/include/' <<<"$contents"; then fail "build files in the package"; fi

# Dependencies from the shared libraries that the program and the window module link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libsqlite3-0 libcurl4 libpq5; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/config XDG_DATA_HOME=$root/home/data
mkdir -p "$HOME"
exe=$root/usr/bin/talvori1_decoder
"$exe" --cli-test >"$root/cli-test.txt" || fail "--cli-test ended with $?"
grep -q "Executando verificação com Vetor Oficial" "$root/cli-test.txt" || fail "--cli-test output"
grep -q "TL1.0" "$root/cli-test.txt" || fail "--cli-test decoded no beacon"
"$exe" --kss "$root/usr/share/talvori1_decoder/$recording" >"$root/kss.txt" || fail "--kss ended with $?"
grep -q "$recording" "$root/kss.txt" || fail "--kss report"
echo "[+] the unpacked program decodes the self-test and the reference recording"

if command -v systemd-analyze >/dev/null; then
  # The unit as installed, its program where the temporary root holds it.
  mkdir -p "$root/units"
  sed "s|/usr/bin/talvori1_decoder|$exe|" "$root/lib/systemd/system/talvori1-station.service" \
    >"$root/units/talvori1-station.service"
  # The manual page it names is in the package, not installed here.
  out=$(systemd-analyze verify --man=no "$root/units/talvori1-station.service" 2>&1) || fail "systemd-analyze: $out"
  if grep -i "talvori1-station" <<<"$out"; then fail "systemd-analyze: $out"; fi
  echo "[+] systemd-analyze verify: the unit is valid"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian found errors"
  echo "[+] lintian: no error"
fi
