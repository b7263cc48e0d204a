#!/usr/bin/env bash
# The entry screens' operations over 999,999 records of Forms 3055 and 2929,
# and the floor set by the disk for the two that rewrite a whole table (the
# Form 2929 modification and the purge at closing): the same bytes written
# and flushed by dd.
#   bash bench/entrada.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
d="$work/entrada"
rm -rf "$d"
mkdir -p "$d"
lineas=999999
"$bin/generar_lote" 3055 "$d/lote3055.txt" "$lineas"
"$bin/generar_lote" 2929 "$d/lote2929.txt" "$lineas"
sync
salida=$("$bin/entrada" "$d/inst" "$d/lote3055.txt" "$d/lote2929.txt")
echo "$salida" | grep -v '^entrada_bytes_'
# The scans of a search and of a new record's checks, on two cores.
if command -v taskset >/dev/null; then
  taskset -c 0,1 "$bin/entrada" "$d/inst2" "$d/lote3055.txt" "$d/lote2929.txt" |
    sed -n 's/^\(entrada_\(buscar\|buscar_otra\|grabar_chequeos\)_f[0-9]*\):/\1_2nucleos:/p'
  rm -rf "$d/inst2"
fi
piso() {  # seconds to write and flush $1 bytes
  sync
  local t0 t1
  t0=$(date +%s.%N)
  head -c "$1" /dev/zero | dd of="$d/disco.bin" bs=4M iflag=fullblock conv=fsync status=none
  t1=$(date +%s.%N)
  rm -f "$d/disco.bin"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
valor() { echo "$salida" | sed -n "s/^$1: \([0-9.]*\).*/\1/p"; }
p3=$(piso "$(valor entrada_bytes_f3055)")
p2=$(piso "$(valor entrada_bytes_f2929)")
echo "entrada_disco_mismos_bytes_f3055: $p3 s"
echo "entrada_disco_mismos_bytes_f2929: $p2 s"
awk -v a="$(valor entrada_cerrar_depurando_f3055)" -v b="$p3" 'BEGIN { printf "entrada_cerrar_depurando_f3055_ratio: %.2f\n", a / b }'
awk -v a="$(valor entrada_modificar_f2929)" -v b="$p2" 'BEGIN { printf "entrada_modificar_f2929_ratio: %.2f\n", a / b }'
rm -rf "$d"
