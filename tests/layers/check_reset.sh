#!/bin/bash
# Checks that the reset every start and every test begins from covers every
# mutable record the libraries export: each global object the archives define
# in a writable data section is assigned (or cleared with memset) by the reset
# function or by a function without arguments that it calls, at any depth.
# Arguments: the source folder, the reset function's name, the archives, then
# "--" and the records left out of the reset on purpose. A record left out
# that the archives no longer define fails the check too, so the list stays
# true.
set -euo pipefail
src=$1 entry=$2
shift 2
archives=()
while [[ $# -gt 0 && $1 != -- ]]; do archives+=("$1"); shift; done
[[ $# -gt 0 ]] && shift
left_out=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The exported mutable records: global, unique or weak objects in .data or
# .bss (and their per-symbol and thread-local sections), not the read-only
# data after relocation; the compiler's and sanitizers' own objects, guard
# variables and the standard library's are no one's records.
for a in "${archives[@]}"; do
  objdump -t "$a" | awk '
    /^[0-9a-f]+ / {
      flags = substr($0, length($1) + 2, 7)
      if (substr(flags, 7, 1) != "O") next
      if (substr(flags, 1, 1) !~ /[gu]/ && substr(flags, 2, 1) != "w") next
      rest = substr($0, length($1) + 10)
      split(rest, f, /[ \t]+/)
      section = f[1]
      if (section !~ /^\.t?(data|bss)/ || section ~ /^\.data\.rel\.ro/) next
      print f[length(f)]
    }'
done | grep -Ev '^(__|DW\.ref\.|_ZGV|_ZTV|_ZTI|_ZTS)' | c++filt | grep -v '^std::' |
  sed 's/.*:://' | sort -u >"$tmp/exported"

# The records the reset names: the functions reached from the entry through
# calls without arguments, each read once from the source folder.
: >"$tmp/named"
queue=("$entry")
declare -A seen
while [[ ${#queue[@]} -gt 0 ]]; do
  fn=${queue[0]}
  queue=("${queue[@]:1}")
  [[ -n ${seen[$fn]:-} ]] && continue
  seen[$fn]=1
  body=$(find "$src" -name '*.cpp' -print0 | xargs -0 awk -v fn="$fn" '
    $0 ~ "^void " fn "\\(\\)$" { inside = 1; next }
    inside && /^}/ { inside = 0 }
    inside { print }')
  [[ -z $body ]] && continue
  sed -nE 's/^[[:space:]]*([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*=[^=].*/\1/p' <<<"$body" >>"$tmp/named"
  sed -nE 's/.*memset\(&?([A-Za-z_][A-Za-z0-9_]*)[,)].*/\1/p' <<<"$body" >>"$tmp/named"
  while read -r call; do
    queue+=("$call")
  done < <(sed -nE 's/^[[:space:]]*([A-Za-z_][A-Za-z0-9_]*)\(\);.*/\1/p' <<<"$body")
done
if [[ ${#seen[@]} -eq 0 || ! -s $tmp/named ]]; then
  echo "the reset $entry names no records in $src"
  exit 1
fi
printf '%s\n' "${left_out[@]}" | sed '/^$/d' | sort -u >"$tmp/left_out"
sort -u "$tmp/named" "$tmp/left_out" >"$tmp/covered"

status=0
uncovered=$(comm -23 "$tmp/exported" "$tmp/covered")
if [[ -n $uncovered ]]; then
  echo "records the libraries export that $entry does not reset:"
  echo "$uncovered" | sed 's/^/  /'
  status=1
fi
gone=$(comm -13 "$tmp/exported" "$tmp/left_out")
if [[ -n $gone ]]; then
  echo "records listed as left out of the reset that the libraries no longer define:"
  echo "$gone" | sed 's/^/  /'
  status=1
fi
[[ $status -eq 0 ]] && echo "$entry resets all $(wc -l <"$tmp/exported") exported mutable records"
exit $status
