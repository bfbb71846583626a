#!/bin/bash
# Installs the Debian packages needed to build, test and run the package.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
PKGS=(build-essential cmake ninja-build ccache clang libclang-rt-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      libfreetype-dev fonts-liberation libsdl2-dev libx11-dev libcairo2-dev libpng-dev zlib1g-dev
      poppler-utils xvfb faketime lld clang-format)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
