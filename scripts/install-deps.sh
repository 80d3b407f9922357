#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only those that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsdl2-dev libx11-dev libxfixes-dev
  libpng-dev libjpeg-dev libgif-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The tests that drive the real window: an X server, input and capture.
  xvfb xdotool x11-apps
  # Real writers of the BMP fixtures, and a second reader of the BMPs the
  # program writes.
  imagemagick netpbm
  # Installing and packaging, and their checks.
  dpkg-dev file binutils desktop-file-utils groff man-db
  # The README's command that spreads a collection over machines, and the
  # memory figure of the benchmarks.
  parallel time
)

# Further packages a single target needs (make fuzz: clang) come as arguments.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
