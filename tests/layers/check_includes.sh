#!/bin/bash
# Checks a source tree's include graph: no file includes a header of a folder
# that is not its own or below it, and no two files include each other.
# Arguments: the tree's root, then lines "FOLDER: LOWER..." giving each
# folder's folders below it, then "--", then the pairs "a/x:b/y" (file names
# without extension, in sorted order) still known to include each other. A
# folder's private header (named after the folder: plot/plot.h) may be in a
# pair; a pair listed that no longer includes each other is an error too, so
# the list only shrinks.
set -euo pipefail
root=$1
shift
declare -A below
while [[ $# -gt 0 && $1 != -- ]]; do below[${1%%:*}]=${1#*:}; shift; done
[[ $# -gt 0 ]] && shift
declare -A known
for pair in "$@"; do known[$pair]=1; done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
: >"$tmp/edges"
while IFS= read -r line; do
  file=${line%%:*}
  from=${file#"$root"/}
  to=${line#*\"}
  to=${to%\"}
  [[ -f $root/$to ]] || continue
  folder=${from%%/*}
  target=${to%%/*}
  if [[ $folder != "$target" && " ${below[$folder]-} " != *" $target "* ]]; then
    echo "$from includes $to: $target is not below $folder"
    status=1
  fi
  [[ ${from%.*} != "${to%.*}" ]] && echo "${from%.*} ${to%.*}" >>"$tmp/edges"
done < <(grep -rHE --include='*.h' --include='*.cpp' '^#include "[A-Za-z0-9_]+/[A-Za-z0-9_.]+"' "$root" | sort)
private() { [[ $(basename "$1") == "${1%%/*}" ]]; }
sort -u "$tmp/edges" | awk '{e[$1 " " $2] = 1}
  END {for (k in e) {split(k, p, " "); if (p[1] < p[2] && ((p[2] " " p[1]) in e)) print p[1], p[2]}}' |
  sort >"$tmp/pairs"
declare -A found
while read -r a b; do
  private "$a" || private "$b" && continue
  found[$a:$b]=1
  if [[ -z ${known[$a:$b]-} ]]; then
    echo "$a and $b include each other"
    status=1
  fi
done <"$tmp/pairs"
for pair in "${!known[@]}"; do
  if [[ -z ${found[$pair]-} ]]; then
    echo "$pair no longer include each other: take the pair off the list"
    status=1
  fi
done
exit $status
