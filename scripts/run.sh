#!/usr/bin/env bash
# Installs what is missing, builds Velquin2 and starts it. The program runs in a working folder
# (default: run/ in the checkout, or VELQUIN_WORKDIR) holding sensors/data, sensors/graph,
# sensors/plots and the energy-loss data file. Arguments are passed to the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build_dir=${BUILD_DIR:-$root/build}
work=${VELQUIN_WORKDIR:-$root/run}
mkdir -p "$work/sensors/data" "$work/sensors/graph" "$work/sensors/plots"
if [ -f "$root/data/Geant_Tesk.h5" ] && [ ! -f "$work/Geant_Tesk.h5" ]; then
  cp "$root/data/Geant_Tesk.h5" "$work/"
fi
cd "$work"
exec "$build_dir/app/velquin" "$@"
