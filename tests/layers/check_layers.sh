#!/bin/bash
# Checks that libraries link one way: no library uses a symbol that only a
# library outside the layers below it defines.
# Arguments: NAME=ARCHIVE for each library, bottom layer first, then "--",
# then lines "NAME: LOWER..." giving each library's layers below it.
set -euo pipefail
declare -A archive below
while [[ $1 != -- ]]; do archive[${1%%=*}]=${1#*=}; shift; done
shift
for rule in "$@"; do below[${rule%%:*}]=${rule#*:}; done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for lib in "${!archive[@]}"; do
  # The linker's own symbols of a shared library (section bounds, _end) are
  # no one's interface.
  nm -g --defined-only "${archive[$lib]}" | awk 'NF == 3 && $2 ~ /[TDBRVW]/ {print $3}' |
    grep -Ev '^(__start_|__stop_|_init$|_fini$|_edata$|_end$|__bss_start$)' |
    sort -u >"$tmp/$lib.def"
  nm -u "${archive[$lib]}" | awk 'NF == 2 {print $2}' | sort -u >"$tmp/$lib.use"
done
status=0
for lib in "${!archive[@]}"; do
  for other in "${!archive[@]}"; do
    [[ $other == "$lib" || " ${below[$lib]} " == *" $other "* ]] && continue
    reached=$(comm -12 "$tmp/$lib.use" "$tmp/$other.def")
    if [[ -n $reached ]]; then
      echo "$lib uses symbols of $other, which is not below it:"
      echo "$reached" | c++filt | sed 's/^/  /'
      status=1
    fi
  done
done
exit $status
