#!/usr/bin/env bash
# Configures and builds Velquin2. BUILD_DIR (default build) and SANITIZE=1 (AddressSanitizer and
# UndefinedBehaviorSanitizer with float-cast-overflow) may be set in the environment.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
sanitize=OFF
if [ "${SANITIZE:-0}" = "1" ]; then sanitize=ON; fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_SANITIZE=$sanitize >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
