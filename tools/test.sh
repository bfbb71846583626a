#!/bin/bash
# Builds the sanitizer configuration and runs every test (fuzz targets
# included, each for a bounded time).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
JOBS=${JOBS:-$(nproc)}
tools/format-check.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
ctest --preset asan -j "$JOBS"
