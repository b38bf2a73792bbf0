#!/usr/bin/env bash
# Fails when an include crosses a layer the wrong way, when the window reaches past the engine's
# public headers, or when a layer below the window includes a Qt header. Dependencies point one
# way:
#   gui (window -> pages -> plot -> widgets) -> app (cli -> engine -> config)
#     -> forward (sids, pg), link, modem -> archive -> decoder -> common; orbit stands alone (the
#     engine and the command line use it)
# The window sees, below itself, the engine's public headers, configuration, the decoder's value
# types, the modem's signal monitor (the pages) and the bottom layer; a page never includes the window. main/ knows the command line and,
# in the window module only, the window.
# Usage: scripts/check_layers.sh [ROOT]   (ROOT: a tree to check instead of this one)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A allowed=(
  [common]="common"
  [orbit]="orbit"
  [modem]="modem decoder common"
  [decoder]="decoder common"
  [link]="link decoder common"
  [archive]="archive decoder common"
  [alarms]="alarms decoder common"
  [forward/sids]="forward/sids archive decoder common"
  [forward/pg]="forward/pg archive decoder common"
  [forward/webhook]="forward/webhook forward/sids archive decoder common"
  [app/config]="app/config forward/sids forward/pg link decoder common"
  [app/engine]="app/engine app/config forward/sids forward/pg forward/webhook archive alarms link modem orbit decoder common"
  [app/cli]="app/cli app/engine app/config forward/sids forward/pg forward/webhook archive alarms link modem orbit decoder common"
  [gui/widgets]="gui/widgets app/config decoder common"
  [gui/plot]="gui/plot gui/widgets app/engine app/config decoder common"
  [gui/pages]="gui/pages gui/plot gui/widgets app/engine app/config modem decoder common"
  [gui/window]="gui/window gui/pages gui/plot gui/widgets app/engine app/config decoder common"
  [main]="main gui/window gui/pages gui/plot gui/widgets app/cli app/engine app/config decoder common"
)
# The engine's public headers: all that the window may include of it.
engine_public="station.hpp alarm_desk.hpp sound_card.hpp beacon_history.hpp history_loader.hpp recording_load.hpp recording_batch.hpp elements_store.hpp elements_download.hpp archived_elements.hpp pass_judge.hpp sky.hpp sky_watch.hpp value_limit.hpp elements_fetch.hpp"
# Of the modem, the pages see the signal monitor alone (its snapshot is what the signal page draws).
modem_public="signal_monitor.hpp"
qt_free="common orbit modem decoder link archive alarms forward/sids forward/pg forward/webhook app/config app/engine app/cli"

files_of() {  # the tracked files directly in a layer's folder, or every file when not in git
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files "$1" | grep -E '\.(hpp|cpp)$' | awk -v d="$1" -F/ '{ f=$0; sub("/[^/]*$", "", f); if (f == d) print }'
  else
    find "$1" -maxdepth 1 -name '*.[hc]pp' | sort
  fi
}

# Every header of a layer, by its name (names are unique across the tree).
declare -A layer_of
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  for header in $(files_of "$layer" | grep -E '\.hpp$'); do
    layer_of[$(basename "$header")]=$layer
  done
done

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  for file in $(files_of "$layer"); do
    while IFS= read -r name; do
      target=${layer_of[$name]:-}
      [ -n "$target" ] || continue
      if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
        echo "$file includes $target/$name: $layer may not depend on $target"
        status=1
      elif [[ $layer == gui/* && $target == app/engine && " $engine_public " != *" $name "* ]]; then
        echo "$file includes $target/$name: the window uses the engine through its public headers"
        status=1
      elif [[ $layer == gui/* && $target == modem && " $modem_public " != *" $name "* ]]; then
        echo "$file includes $target/$name: the window sees only the modem's signal monitor"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    if [[ " $qt_free " == *" $layer "* ]] && grep -q '^#include <Q' "$file"; then
      echo "$file includes a Qt header: only the window uses Qt"
      status=1
    fi
  done
done
# The executable's entry never includes the window; only the window module does.
for file in main/main.cpp main/window_loader.cpp main/window_loader.hpp; do
  if grep -q '^#include <Q' "$file"; then echo "$file includes a Qt header"; status=1; fi
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
