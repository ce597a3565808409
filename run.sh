#!/usr/bin/env bash
# Installs what is missing, builds, and runs the viewer: ./run.sh [model_file]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install_deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
# korvane_model too: the viewer runs it to import the models of other programs.
cmake --build "$here/build" -j"$(nproc)" --target korvane_show korvane_model korvane_dat > /dev/null

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<TXT
korvane_show needs a graphical display, and there is none (DISPLAY is not set).
Run it inside a virtual one (Debian package xvfb), for example:
  xvfb-run -s '-screen 0 640x640x24' ./run.sh ${*:-}
TXT
  exit 1
fi
# A model file named relative to where run.sh was started must still be found.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"); else args+=("$a"); fi
done
cd "$here/build"
exec ./korvane_show "${args[@]}"
