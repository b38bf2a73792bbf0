#!/usr/bin/env bash
# The layer check passes on the tree and fails on each wrong-way include planted in a copy of it.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
check="$source_dir/scripts/check_layers.sh"
"$check" "$source_dir" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# file to plant the include in | the include line | what the check must say
while IFS='|' read -r file line says; do
  rm -rf "$work/tree"
  mkdir "$work/tree"
  (cd "$source_dir" && git ls-files -z common decoder link archive forward app gui main |
     xargs -0 cp --parents -t "$work/tree")
  sed -i "0,/^#include/s||$line\n#include|" "$work/tree/$file"
  if out=$("$check" "$work/tree" 2>&1); then
    echo "not caught: $line in $file"; failures=1
  elif ! grep -qF "$says" <<<"$out"; then
    echo "caught without saying '$says': $out"; failures=1
  fi
done <<'CASES'
gui/pages/history_page.cpp|#include "archive_reader.hpp"|gui/pages may not depend on archive
gui/pages/log_page.cpp|#include "talvori_app.hpp"|gui/pages may not depend on gui/window
gui/window/talvori_app.cpp|#include "live_feed.hpp"|through its public headers
gui/widgets/buttons.cpp|#include "pg_connection.hpp"|gui/widgets may not depend on forward/pg
archive/outbox.cpp|#include "station.hpp"|archive may not depend on app/engine
decoder/hex.cpp|#include <QString>|only the window uses Qt
CASES
exit $failures
