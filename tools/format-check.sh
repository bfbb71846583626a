#!/bin/bash
# Checks that every C and C++ file git tracks reads as clang-format writes it
# with the checked-in .clang-format; lists those that do not.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format check skipped: needs clang-format and a git checkout" >&2
  exit 0
fi
# The tree is formatted by Debian 12's clang-format 14; other versions lay
# out some constructs differently, so they are not held against it.
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "format check skipped: clang-format $version, the tree follows clang-format 14" >&2
  exit 0
fi
bad=$(git ls-files -z '*.c' '*.cpp' '*.h' |
      xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run 2>&1 |
      sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format says (clang-format -i FILE mends one):" >&2
  echo "$bad" >&2
  exit 1
fi
