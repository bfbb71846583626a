#!/bin/sh
# The editor program carries no large table in its initialised data: a table
# of the editor's state that starts at zero stays zero-initialised (.bss),
# so that the program file does not hold an image of it.
# Usage: data_test.sh PROGRAM
set -eu
limit=65536
big=$(nm -S -t d "$1" |
  awk -v limit="$limit" 'NF == 4 && ($3 == "d" || $3 == "D") && $2 + 0 > limit {print "  " $4 ": " $2 + 0 " bytes"}')
if [ -n "$big" ]; then
  echo "objects over $limit bytes in the initialised data of $1:"
  echo "$big"
  exit 1
fi
echo "no object over $limit bytes in the initialised data of $1"
