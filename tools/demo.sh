#!/bin/bash
# Builds the optimised configuration and runs the simulator on a bundled
# example netlist, then shows where the results are and what they hold.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
example=${1:-examples/amp1.net}
name=$(basename "$example" .net)
out="$PWD/build/demo"
mkdir -p "$out"
cp "$example" "$out/"
cd "$out"
set +e
"$OLDPWD/build/release/simulator/bin/simana" "$name.net" "$name.raw"
code=$?
set -e
echo
echo "simana ran $example (exit code $code); its files are in $out:"
for f in "$name.raw" "$name.SIM" "$name.ERR"; do
  [ -e "$f" ] && printf '  %-12s %8d bytes\n' "$f" "$(wc -c <"$f")"
done
echo
echo "Plots in $name.raw:"
tr -d '\r' <"$name.raw" | awk '
  /^Plotname:/ { sub(/^Plotname: /, ""); plot = $0 }
  /^No. Variables:/ { vars = $3 }
  /^No. Points:/ { printf "  %-28s %3d columns, %5d points\n", plot, vars, $3 }'
echo
if [ -s "$name.ERR" ]; then
  echo "Messages ($name.ERR):"
  tr -d '\r' <"$name.ERR" | head -n 10 | sed 's/^/  /'
else
  echo "No messages: the run was clean."
fi
echo
echo "Operating point:"
tr -d '\r' <"$name.raw" | awk '
  /^Plotname: Operating Point/ { op = 1; n = 0; next }
  /^Plotname:/ { op = 0 }
  op && /^\t[0-9]+\t/ { name[n++] = $2; next }
  op && /^Values:/ { vals = 1; i = 0; next }
  op && vals && i < n { printf "  %-12s %s\n", name[i++], $NF; if (i == n) vals = 0 }'
