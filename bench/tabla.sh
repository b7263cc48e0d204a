#!/usr/bin/env bash
# The table engine against shapelib's DBF writer: 1,000,000 f3055 records
# appended, and the table reopened with its four tags built.
set -euo pipefail
work="$1"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN must name the release build folder}"
d="$work/tabla"
rm -rf "$d"
mkdir -p "$d"
# Each program starts with no writes of the other still pending on the disk.
sync
producto=$("$bin/bench/tabla_agregar" "$d")
rm -f "$d"/f3055.*
sync
peer=$("$bin/bench/peer_shapelib" "$d/peer.dbf")
# The floor set by the disk: the same bytes written and flushed by dd.
bytes=$(( 32 + 29 * 32 + 264 + 1000000 * 331 + 1 ))
sync
t0=$(date +%s.%N)
head -c "$bytes" /dev/zero | dd of="$d/disco.bin" bs=4M iflag=fullblock conv=fsync status=none
t1=$(date +%s.%N)
rm -rf "$d"
echo "$producto"
echo "$peer"
awk -v a="$t0" -v b="$t1" 'BEGIN { printf "tabla_disco_mismos_bytes_1M: %.3f s\n", b - a }'
t_prod=$(echo "$producto" | awk '/^tabla_agregar_1M:/ {print $2}')
t_peer=$(echo "$peer" | awk '/^peer_shapelib_agregar_1M:/ {print $2}')
awk -v a="$t_prod" -v b="$t_peer" 'BEGIN { printf "tabla_agregar_ratio: %.3f\n", a / b }'
