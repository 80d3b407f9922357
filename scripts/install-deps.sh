#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only those that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsdl2-dev libx11-dev libxfixes-dev
  libpng-dev libjpeg-dev libgif-dev libdeflate-dev
  # The 6502 assembler of the viewer PRGs.
  acme
  libgtest-dev libgmock-dev libbenchmark-dev
  # The tests that drive the real window: an X server, input and capture.
  xvfb xdotool x11-apps
  # A window manager for the full-screen check, as a desktop has one.
  openbox
  # Real writers of the BMP fixtures, and a second reader of the BMPs the
  # program writes.
  imagemagick netpbm
  # cjpeg, the writer of JPEG pictures too large to keep as fixtures.
  libjpeg-turbo-progs
  # Installing and packaging, and their checks.
  dpkg-dev file binutils desktop-file-utils shared-mime-info groff man-db
  # gio, which types files by the MIME database as file managers do.
  libglib2.0-bin
  # Two readers of the D64 disk images the converter writes, and an
  # emulator that runs the viewer programs with ROMs the tests make.
  cc1541 cbmconvert mame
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
