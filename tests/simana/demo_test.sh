#!/bin/bash
# The demo script: a good netlist shows its results and exits 0; an empty
# netlist, a failing run and a missing file exit non-zero and say why.
# Arguments: the demo script, the simana program, a scratch folder.
set -uo pipefail
demo=$1 simana=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
status=0

# expect NAME CODE PATTERN NETLIST: the demo's exit code and a line of its
# output (standard output and error together).
expect() {
  local name=$1 want=$2 pattern=$3 netlist=$4 got output
  output=$(SIMANA=$simana DEMO_OUT=$work/out "$demo" "$netlist" 2>&1)
  got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$pattern" <<<"$output"; then
    echo "FAIL $name: exit $got (want $want), output:"
    sed 's/^/  /' <<<"$output"
    status=1
  fi
}

printf 'rc divider\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 1k\n.op\n.end\n' >"$work/good.net"
: >"$work/empty.net"
printf 'no circuit\n' >"$work/title.net"
expect good 0 "V(2)" "$work/good.net"
expect good_value 0 "5.000000000000000e+000" "$work/good.net"
expect empty 1 "simana failed on $work/empty.net (exit code 1)" "$work/empty.net"
expect empty_why 1 "there aren't any circuits loaded" "$work/empty.net"
expect title_only 1 "no lines in input" "$work/title.net"
expect missing 1 "demo: no netlist $work/none.net" "$work/none.net"
exit $status
