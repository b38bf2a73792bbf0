#!/usr/bin/env bash
# Fails when an include crosses a layer the wrong way, or when a layer below the window includes
# a Qt header. Dependencies point one way:
#   gui (window, pages) -> plot -> widgets;  gui -> app -> forward -> archive -> decoder;
#   forward -> link (its stop signal);
#   app -> link -> decoder;  modem -> decoder;  main/ knows app and, in the window module only, gui.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [decoder]="decoder"
  [modem]="modem decoder"
  [link]="link decoder"
  [archive]="archive decoder"
  [forward]="forward archive link decoder"
  [app]="app forward archive link decoder"
  [gui/widgets]="gui/widgets"
  [gui/plot]="gui/plot gui/widgets app forward archive link decoder"
  [gui/window]="gui/window gui/pages gui/plot gui/widgets app forward archive link decoder"
  [gui/pages]="gui/window gui/pages gui/plot gui/widgets app forward archive link decoder"
  [main]="main gui/window gui/pages gui/plot gui/widgets app forward archive link decoder"
)
qt_free="decoder modem link archive forward app"

# Every header of a layer, by its name (names are unique across the tree).
declare -A layer_of
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  for header in $(git ls-files "$layer" | grep -E '\.hpp$'); do
    layer_of[$(basename "$header")]=$layer
  done
done

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  for file in $(git ls-files "$layer" | grep -E '\.(hpp|cpp)$'); do
    [ "$(dirname "$file")" = "$layer" ] || continue
    while IFS= read -r name; do
      target=${layer_of[$name]:-}
      [ -n "$target" ] || continue
      if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
        echo "$file includes $target/$name: $layer may not depend on $target"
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
