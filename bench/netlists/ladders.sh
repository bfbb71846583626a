#!/bin/bash
# Writes the large netlists that the program's own figures in bench/README.md
# are measured on, into the folder given (default: the current one):
#   rc10k_all.net   10,000-section RC ladder, transient to 10 us at 23 ns,
#                   every vector written (a raw file of about 110 MB)
#   rc10k_two.net   the same ladder, transient to 10 us at 0.1 us, two vectors saved
#   rc10k_long.net  as rc10k_two.net, to 100 us (ten times the steps)
#   ladder1m.net    1,000,000 resistors in a ladder behind one source, operating point
#   rc100k.net      100,000-section RC ladder, transient to 10 us at 0.1 us, every
#                   vector written (a raw file of about 282 MB)
#   small.net       a 10-element RC ladder behind a pulse source, transient to 20 us
set -euo pipefail
out=${1:-.}
mkdir -p "$out"

rc_ladder() {  # sections, analysis card, optional .save card
  awk -v n="$1" -v tran="$2" -v save="${3:-}" 'BEGIN {
    printf "rc ladder %d\nv1 n0 0 dc 1 ac 1\n", n
    for (i = 1; i <= n; i++)
      printf "r%d n%d n%d 1k\nc%d n%d 0 1n\n", i, i - 1, i, i, i
    if (save != "") print save
    print tran
    print ".end"
  }'
}

rc_ladder 10000 ".tran 23n 10u uic" >"$out/rc10k_all.net"
rc_ladder 10000 ".tran 0.1u 10u uic" ".save v(n1) v(n10000)" >"$out/rc10k_two.net"
rc_ladder 10000 ".tran 0.1u 100u uic" ".save v(n1) v(n10000)" >"$out/rc10k_long.net"
rc_ladder 100000 ".tran 0.1u 10u uic" >"$out/rc100k.net"
cat >"$out/small.net" <<'END'
small rc
v1 1 0 pulse(0 1 0 1n 1n 5u 10u)
r1 1 2 1k
c1 2 0 1n
r2 2 3 1k
c2 3 0 1n
r3 3 4 1k
c3 4 0 1n
r4 4 5 1k
c4 5 0 1n
r5 5 0 10k
.tran 0.1u 20u
.end
END
awk -v n=1000000 'BEGIN {
  print "resistor ladder"
  print "v1 1 0 1"
  for (i = 1; i <= n; i++)
    printf "r%d %d %d 1k\n", i, i, (i % 3 == 0 || i == n) ? 0 : i + 1
  print ".op"
  print ".end"
}' >"$out/ladder1m.net"
