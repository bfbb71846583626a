#!/bin/bash
# The main job's editor demo, headless: the bundled example opens and the
# demo says where the screenshot is; a missing circuit exits non-zero.
# Arguments: the demo script, the schemtrx_demo program, a scratch folder.
set -uo pipefail
demo=$1 driver=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
status=0
output=$(PLATFORM_HEADLESS=1 SCHEMTRX_DEMO=$driver DEMO_OUT=$work "$demo" 2>&1)
code=$?
if [ "$code" -ne 0 ] || ! grep -qF "its screen is in $work/counter.png" <<<"$output" ||
   [ ! -s "$work/counter.png" ] || [ ! -f "$work/DEVICE.LIB" ]; then
  echo "FAIL example: exit $code, output:"
  sed 's/^/  /' <<<"$output"
  status=1
fi
output=$(PLATFORM_HEADLESS=1 SCHEMTRX_DEMO=$driver DEMO_OUT=$work "$demo" "$work/none.cir" 2>&1)
code=$?
if [ "$code" -ne 1 ] || ! grep -qF "demo: no circuit $work/none.cir" <<<"$output"; then
  echo "FAIL missing: exit $code, output:"
  sed 's/^/  /' <<<"$output"
  status=1
fi
exit $status
