#!/bin/bash
# Checks a source tree's include graph: no file includes a header of a folder
# that is not its own or below it, and no files include each other, in pairs
# or round a longer cycle (a includes b, b includes c, c includes a).
# A file is its name without extension, so x.h and x.cpp are one file of the
# graph. Arguments: the tree's root, then lines "FOLDER: LOWER..." giving
# each folder's folders below it, then "--", then the cycles still known,
# each as its files joined by ":" in sorted order ("a/x:b/y" for a pair). A
# folder's private header (named after the folder: plot/plot.h) may include
# and be included by its folder's files: the cycle check leaves it out. A
# cycle listed that is gone is an error too, so the list only shrinks.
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
private() { [[ ${1##*/} == "${1%%/*}" ]]; }
# The graph without the private headers.
while read -r a b; do
  private "$a" || private "$b" || echo "$a $b"
done < <(sort -u "$tmp/edges") >"$tmp/graph"
# Each strongly connected set of two or more files (Tarjan), as one line: its
# files in sorted order, then one cycle through the first of them.
awk '
  { n = ++out[$1]; next_[$1, n] = $2; node[$1] = 1; node[$2] = 1 }
  function visit(v,   i, w, count, members, m, k, line) {
    index_[v] = low[v] = ++counter
    stack[++top] = v; onstack[v] = 1
    for (i = 1; i <= out[v]; i++) {
      w = next_[v, i]
      if (!(w in index_)) { visit(w); if (low[w] < low[v]) low[v] = low[w] }
      else if (onstack[w] && index_[w] < low[v]) low[v] = index_[w]
    }
    if (low[v] != index_[v]) return
    count = 0
    do { w = stack[top--]; onstack[w] = 0; members[++count] = w; set[w] = v } while (w != v)
    if (count < 2) return
    for (i = 2; i <= count; i++) {        # insertion sort: the sets are small
      m = members[i]
      for (k = i - 1; k >= 1 && members[k] > m; k--) members[k + 1] = members[k]
      members[k + 1] = m
    }
    line = members[1]
    for (i = 2; i <= count; i++) line = line " " members[i]
    print line " |" cycle(members[1], set[members[1]])
  }
  # The shortest way from s back to s within its set (breadth first).
  function cycle(s, id,   q, head, tail, v, w, i, from, path, seen) {
    head = 1; tail = 0
    for (i = 1; i <= out[s]; i++) {
      w = next_[s, i]
      if (set[w] == id && !(w in seen)) { seen[w] = 1; from[w] = s; q[++tail] = w }
    }
    while (head <= tail) {
      v = q[head++]
      if (v == s) break
      for (i = 1; i <= out[v]; i++) {
        w = next_[v, i]
        if (set[w] == id && !(w in seen)) { seen[w] = 1; from[w] = v; q[++tail] = w }
      }
    }
    path = " " s
    for (v = from[s]; v != s; v = from[v]) path = " " v path
    return " " s path
  }
  END { for (v in node) if (!(v in index_)) visit(v) }
' "$tmp/graph" | sort >"$tmp/cycles"
declare -A found
while IFS='|' read -r files path; do
  read -ra f <<<"$files"
  key=$(IFS=:; echo "${f[*]}")
  found[$key]=1
  [[ -n ${known[$key]-} ]] && continue
  status=1
  if [[ ${#f[@]} -eq 2 ]]; then
    echo "${f[0]} and ${f[1]} include each other"
  else
    names="${f[*]:0:${#f[@]}-1}"
    echo "${names// /, } and ${f[-1]} include each other in a cycle:${path// / -> }" |
      sed 's/cycle: -> /cycle: /'
  fi
done <"$tmp/cycles"
for cycle in "${!known[@]}"; do
  if [[ -z ${found[$cycle]-} ]]; then
    echo "$cycle no longer include each other: take them off the list"
    status=1
  fi
done
exit $status
