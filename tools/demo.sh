#!/bin/bash
# The main job: without an argument, or given a circuit (.cir), starts the
# editor on it (tools/editor-demo.sh, examples/counter.cir by default).
# Given a netlist, builds the optimised configuration and runs the simulator
# on it, then shows where the results are and what they hold.
# Exits non-zero, saying why, when the run fails or leaves no results.
# SIMANA names a simana program to run in place of building one, and
# DEMO_OUT the folder for the run's files (build/demo); the tests use them.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
case "${1:-.cir}" in
  *.cir | *.CIR) exec tools/editor-demo.sh "$@" ;;
esac
example=$1
if [ ! -f "$example" ]; then
  echo "demo: no netlist $example" >&2
  exit 1
fi
simana=${SIMANA:-}
if [ -z "$simana" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)"
  simana="$PWD/build/release/simulator/bin/simana"
fi
name=$(basename "$example" .net)
out=${DEMO_OUT:-$PWD/build/demo}
mkdir -p "$out"
cp "$example" "$out/"
cd "$out"
rm -f "$name.raw" "$name.SIM" "$name.ERR"
set +e
"$simana" "$name.net" "$name.raw"
code=$?
set -e

# The messages of the run, indented, at most ten lines.
messages() {
  tr -d '\r' <"$name.ERR" | head -n 10 | sed 's/^/  /'
}

# Ends the demo with the reason and the run's messages.
fail() {
  echo "demo: $1" >&2
  if [ -s "$name.ERR" ]; then
    echo "Messages ($out/$name.ERR):" >&2
    messages >&2
    echo >&2
  fi
  exit "$2"
}

if [ "$code" -ne 0 ]; then
  fail "simana failed on $example (exit code $code)" "$code"
fi
if [ ! -s "$name.raw" ] || ! grep -q '^Plotname:' "$name.raw"; then
  fail "simana wrote no results for $example" 1
fi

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
  messages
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
