#!/bin/bash
# Builds the optimised configuration and starts the editor on a bundled
# example circuit: in a real window when a display is there, else headless,
# writing a screenshot of the editor and saying where it is.
# SCHEMTRX_DEMO names a schemtrx_demo program (in its built program folder)
# to run in place of building one, and DEMO_OUT the working folder of the
# run (build/demo/editor); the tests use them.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
circuit=${1:-examples/counter.cir}
if [ ! -f "$circuit" ]; then
  echo "demo: no circuit $circuit" >&2
  exit 1
fi
driver=${SCHEMTRX_DEMO:-}
if [ -z "$driver" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target schemtrx schemtrx_demo
  driver="$PWD/build/release/bin/schemtrx_demo"
fi
bin=$(dirname "$driver")
out=${DEMO_OUT:-$PWD/build/demo/editor}
mkdir -p "$out"
# The editor reads its libraries and settings from the working folder.
for f in DEVICE.LIB USER.LIB SCHEMTRX.DAT MODEL.DAT OPAMP.SUB; do
  cp "$bin/$f" "$out/"
done
cp "$circuit" "$out/"
name=$(basename "$circuit")
cd "$out"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${PLATFORM_HEADLESS:-0}" != 1 ]; then
  echo "Starting the editor on $name in $out (close its window to end)."
fi
exec "$driver" "$name" "$out/${name%.*}.png"
