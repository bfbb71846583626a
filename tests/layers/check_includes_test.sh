#!/bin/bash
# Runs the include check on small trees built here, one case a tree: each
# case gives its files with their includes, the check's arguments, whether it
# must fail and a line its report must hold.
set -uo pipefail
checker=$(dirname "$0")/check_includes.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
passed=0

# tree NAME FILE:INCLUDED,INCLUDED... ...: writes the tree's files.
tree() {
  local root=$tmp/$1
  shift
  mkdir -p "$root"
  for spec in "$@"; do
    local file=${spec%%:*} list=${spec#*:}
    mkdir -p "$root/$(dirname "$file")"
    echo "// fixture" >"$root/$file"
    local IFS=,
    for inc in $list; do [[ -n $inc ]] && echo "#include \"$inc\"" >>"$root/$file"; done
  done
}

# expect NAME STATUS PATTERN [ARGS...]: runs the check on tree NAME.
expect() {
  local name=$1 want=$2 pattern=$3
  shift 3
  local out status
  out=$("$checker" "$tmp/$name" "$@" 2>&1)
  status=$?
  if [[ $status -ne $want ]] || { [[ -n $pattern ]] && ! grep -qF -- "$pattern" <<<"$out"; }; then
    echo "FAIL $name: status $status (want $want), output:"
    sed 's/^/  /' <<<"$out"
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

# A tree without cycles passes.
tree clean "a/x.h:" "a/x.cpp:a/x.h,a/y.h" "a/y.cpp:a/y.h,a/z.h" "a/z.h:"
expect clean 0 "" "a:" --

# Three files round a cycle, each including the next one's header.
tree three "a/x.h:" "a/x.cpp:a/x.h,a/y.h" "a/y.h:" "a/y.cpp:a/y.h,a/z.h" \
  "a/z.h:" "a/z.cpp:a/z.h,a/x.h"
expect three 1 "a/x, a/y and a/z include each other in a cycle: a/x -> a/y -> a/z -> a/x" "a:" --

# Four files round a cycle, with a fifth hanging off it outside the cycle.
tree four "a/p.cpp:a/q.h" "a/q.cpp:a/r.h" "a/r.cpp:a/s.h" "a/s.cpp:a/p.h,a/t.h" \
  "a/p.h:" "a/q.h:" "a/r.h:" "a/s.h:" "a/t.h:"
expect four 1 "a/p, a/q, a/r and a/s include each other in a cycle: a/p -> a/q -> a/r -> a/s -> a/p" \
  "a:" --

# A pair keeps its own wording.
tree pair "a/x.cpp:a/y.h" "a/y.cpp:a/x.h" "a/x.h:" "a/y.h:"
expect pair 1 "a/x and a/y include each other" "a:" --

# A cycle through the folder's private header is allowed.
tree private "a/a.h:a/x.h" "a/x.cpp:a/a.h,a/y.h" "a/y.cpp:a/a.h" "a/x.h:" "a/y.h:"
expect private 0 "" "a:" --

# A cycle across folders is found too, beside the include running up.
tree folders "lo/x.cpp:hi/y.h" "hi/y.cpp:hi/z.h" "hi/z.cpp:lo/x.h" "lo/x.h:" "hi/y.h:" "hi/z.h:"
expect folders 1 "hi/y, hi/z and lo/x include each other in a cycle: hi/y -> hi/z -> lo/x -> hi/y" \
  "lo:" "hi: lo" --
expect folders 1 "lo/x.cpp includes hi/y.h: hi is not below lo" "lo:" "hi: lo" --

# A cycle on the list passes; one on the list that is gone fails.
expect three 0 "" "a:" -- "a/x:a/y:a/z"
expect clean 1 "a/x:a/y:a/z no longer include each other" "a:" -- "a/x:a/y:a/z"

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
