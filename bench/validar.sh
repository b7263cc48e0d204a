#!/usr/bin/env bash
# quelvara-cli validar over an unsorted, all-valid Form 3055 batch file of
# 999,999 lines, against GNU sort merely sorting the same file by the same
# columns (reference to instrument, 5 to 13) to nowhere; both whole processes
# taken in turns, page cache warm; and the tool's peak memory beside the
# file's size.
#   bash bench/validar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/validar"
rm -rf "$d"
mkdir -p "$d"

lineas=999999
lote="$d/lote3055.txt"
# The same generator as the import benchmark: shuffled 6-digit references, CR LF.
"$bin/bench/generar_lote" 3055 "$lote" "$lineas"

validar() { "$bin/cli/quelvara-cli" validar --formula 3055 --hasta 20261231 "$lote" > "$d/salida.txt"; }
ordenar() { LC_ALL=C sort -s -k1.5,1.13 "$lote" > /dev/null; }

cat "$lote" > /dev/null
for _ in $(seq "$vueltas"); do
  tomar "validar_3055_$lineas" validar
  tomar "sort_3055_$lineas" ordenar
done
if [ -s "$d/salida.txt" ]; then
  echo "validar: el lote generado no es valido" >&2
  head -5 "$d/salida.txt" >&2
  exit 1
fi
# The peak memory in a run of its own, so that no timed run carries the wrapper.
/usr/bin/time -f %M -o "$d/pico.txt" "$bin/cli/quelvara-cli" validar --formula 3055 --hasta 20261231 "$lote" > /dev/null
pico_kb=$(tail -1 "$d/pico.txt")
lote_bytes=$(stat -c %s "$lote")

figura "validar_3055_$lineas"
figura "sort_3055_$lineas"
razon validar_ratio "validar_3055_$lineas" "sort_3055_$lineas"
printf 'validar_memoria_pico: %d MB\n' "$((pico_kb / 1024))"
printf 'validar_lote_tamanio: %d MB\n' "$((lote_bytes / 1048576))"
printf 'validar_memoria_por_lote: %.2f\n' "$(awk -v m="$pico_kb" -v l="$lote_bytes" 'BEGIN { print m * 1024 / l }')"
rm -rf "$d"
