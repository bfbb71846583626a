#!/bin/bash
# Runs one libFuzzer target for a bounded time on a scratch copy of its seed
# corpus, so the checked-in corpus is never written to.
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"; mkdir -p "$work"
cp -r "$corpus"/. "$work"/
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "$work"
