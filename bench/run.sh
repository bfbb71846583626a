#!/bin/bash
# Builds the benchmarks with the release preset and runs them, each after a
# line naming the machine, its load and the commit, as bench/README.md asks.
# Usage: bench/run.sh [NAME...]   (default: all; "simana" runs the program on
# the large netlists of bench/netlists/ladders.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
bin=build/release/bench

# name: path of the binary under build/release/bench
declare -A benches=(
  [sparse]=sparse/sparse_bench [op]=op/opbench [tran]=tran/bench_tran
  [parse]=parse/parse_bench [models]=parse/model_bench [raw]=raw/raw_bench [semi]=semi/semibench
  [moschain]=moschain/bench_moschain [pwl]=pwl/pwl_bench
  [platform]=platform/platform_bench [sheet]=sheet/sheet_bench
  [plots]=plots/plot_bench [digital]=digital/digital_bench
  [display]=display/display_bench [lists]=lists/lists_bench
  [sources]=sources/sources_bench
)
order=(sparse op tran parse models raw semi moschain pwl platform sheet plots digital display lists sources
  simana)

context() {
  local cpu
  cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo 2>/dev/null || echo unknown)
  echo "== $1: $(nproc) cores, $cpu; load average $(cut -d' ' -f1-3 /proc/loadavg);" \
    "commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown); $(date -u +%F)"
}

simana_runs() {
  local dir=$bin/netlists
  mkdir -p "$dir"
  bench/netlists/ladders.sh "$dir"
  for net in "$dir"/*.net; do
    context "simana $(basename "$net")"
    /usr/bin/time -f "%U s user, %S s system, %M kB peak" \
      build/release/simulator/bin/simana "$net" "${net%.net}.raw" >/dev/null
  done
}

names=("$@")
[[ ${#names[@]} -eq 0 ]] && names=("${order[@]}")
for name in "${names[@]}"; do
  if [[ $name == simana ]]; then
    simana_runs
  elif [[ -n ${benches[$name]-} ]]; then
    context "$name"
    "$bin/${benches[$name]}"
  else
    echo "unknown benchmark: $name (one of: ${order[*]})" >&2
    exit 2
  fi
done
