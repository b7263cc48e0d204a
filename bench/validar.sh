#!/usr/bin/env bash
# quelvara-cli validar over an unsorted, all-valid Form 3055 batch file of
# 999,999 lines, against GNU sort merely sorting the same file by the same
# columns (reference to instrument, 5 to 13), page cache warm for both; and
# the tool's peak memory beside the file's size.
#   bash bench/validar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/validar"
rm -rf "$d"
mkdir -p "$d"

lineas=999999
lote="$d/lote3055.txt"
# The same generator as the import benchmark: shuffled 6-digit references, CR LF.
"$bin/bench/generar_lote" 3055 "$lote" "$lineas"

segundos() { date +%s.%N; }

cat "$lote" > /dev/null
t0=$(segundos)
LC_ALL=C sort -s -k1.5,1.13 "$lote" > "$d/ordenado.txt"
t1=$(segundos)
peer=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
rm -f "$d/ordenado.txt"

cat "$lote" > /dev/null
t0=$(segundos)
set +e
/usr/bin/time -v -o "$d/time.txt" "$bin/cli/quelvara-cli" validar --formula 3055 --hasta 20261231 "$lote" > "$d/salida.txt"
estado=$?
set -e
t1=$(segundos)
producto=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
if [ "$estado" -ne 0 ] || [ -s "$d/salida.txt" ]; then
  echo "validar: el lote generado no es valido (estado $estado)" >&2
  head -5 "$d/salida.txt" >&2
  exit 1
fi
pico_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$d/time.txt")
lote_bytes=$(stat -c %s "$lote")

printf 'validar_3055_%s: %.3f s\n' "$lineas" "$producto"
printf 'sort_3055_%s: %.3f s\n' "$lineas" "$peer"
printf 'validar_ratio: %.3f\n' "$(awk -v p="$producto" -v q="$peer" 'BEGIN { print p / q }')"
printf 'validar_memoria_pico: %d MB\n' "$((pico_kb / 1024))"
printf 'validar_lote_tamanio: %d MB\n' "$((lote_bytes / 1048576))"
printf 'validar_memoria_por_lote: %.2f\n' "$(awk -v m="$pico_kb" -v l="$lote_bytes" 'BEGIN { print m * 1024 / l }')"
rm -rf "$d"
