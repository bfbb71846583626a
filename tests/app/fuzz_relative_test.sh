#!/bin/bash
# The circuit fuzz target run as the README's longer run does, on a corpus
# named by a path relative to the folder it starts in: the target changes
# its folder on its first input, yet every seed input must still be read.
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cp -r "$corpus" "$work/corpus"
cd "$work"
seeds=$(find corpus -type f | wc -l)
if ! "$fuzzer" -runs=4 corpus >fuzz.log 2>&1; then
  tail -n 20 fuzz.log
  echo "the fuzz target failed on a relative corpus path" >&2
  exit 1
fi
grep -q "INITED" fuzz.log
grep -q "seed corpus: files: $seeds " fuzz.log
echo "read $seeds seed inputs from a relative corpus path"
