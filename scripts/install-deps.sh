#!/usr/bin/env bash
# Installs what Velquin2 needs to build, test and run on Debian 12. Installs only what is missing,
# so it is safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqcustomplot-dev libgl1-mesa-dev
  libgsl-dev libhdf5-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth
  python3-h5py  # a test opens the sensor graph files as a user would, from Python
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
