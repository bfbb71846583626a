#!/bin/bash
# Runs the golden comparisons on another day: each program's golden cases with
# the clock at another weekday, month, year and time zone, from a temporary
# folder of another depth, so a golden that holds only on its own day fails.
# Arguments: pairs of a test program and its GoogleTest filter.
set -uo pipefail
when="@2031-07-09 23:47:13"        # a Wednesday in July, late in the evening
export TZ=Pacific/Chatham          # a zone 12 hours 45 minutes ahead of UTC
if ! command -v faketime >/dev/null; then
  echo "faketime is not installed (tools/deps.sh installs it)" >&2
  exit 1
fi
# The faked clock must reach the programs, else the run proves nothing.
seen=$(faketime -f "$when" date +%Y-%m-%d)
if [ "$seen" != 2031-07-09 ]; then
  echo "faketime did not set the clock: date says $seen" >&2
  exit 1
fi
base=$(mktemp -d "${TMPDIR:-/tmp}/another_day.XXXXXX")
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/a/b"
# A sanitizer runtime linked into the programs would want to come first;
# faketime preloads its library ahead of it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
status=0
while [ $# -ge 2 ]; do
  program=$1 filter=$2
  shift 2
  echo "== $(basename "$program") --gtest_filter=$filter"
  if ! (cd "$(dirname "$program")" &&
        TMPDIR="$base/a/b" faketime -f "$when" "$program" --gtest_filter="$filter"); then
    echo "FAILED on another day: $(basename "$program") $filter" >&2
    status=1
  fi
done
exit $status
