#!/bin/bash
# Builds the optimised configuration and runs the simulator on a bundled
# example netlist.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "(the simulator program is not built yet)"
