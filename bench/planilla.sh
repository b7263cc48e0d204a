#!/usr/bin/env bash
# The spreadsheet export of a listing of a million records (the layout rhipo
# over a table in memory): the whole program against its floor, the same
# program doing all but the export, taken in turns; the export's seconds are
# the difference. Its peak memory beside the floor's shows that the rows are
# written as they come, not held.
#   bash bench/planilla.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
raiz="$(cd "$(dirname "$0")/.." && pwd)"
d="$work/planilla"
rm -rf "$d"
mkdir -p "$d"
filas=1000000
programa="$bin/bench/planilla_exportar"

for _ in $(seq "$vueltas"); do
  tomar "planilla_listado_$filas" "$programa" "$raiz/reports" "$filas" "$d/listado.xlsx"
  tomar "planilla_sin_exportar_$filas" "$programa" "$raiz/reports" "$filas" "$d/listado.xlsx" --sin-exportar
done
_muestras[planilla_exportar_$filas]=$(LC_ALL=C awk -v a="${_muestras[planilla_listado_$filas]}" \
  -v b="${_muestras[planilla_sin_exportar_$filas]}" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= n; ++i) printf "%.6f%s", x[i] - y[i], (i < n ? " " : "\n")
  }')
_unidades[planilla_exportar_$filas]=s
# The peaks in runs of their own, so that no timed run carries the wrapper.
/usr/bin/time -f %M -o "$d/pico.txt" "$programa" "$raiz/reports" "$filas" "$d/listado.xlsx"
/usr/bin/time -f %M -o "$d/pico_sin.txt" "$programa" "$raiz/reports" "$filas" "$d/listado.xlsx" --sin-exportar
pico=$(tail -1 "$d/pico.txt")
pico_sin=$(tail -1 "$d/pico_sin.txt")

figura "planilla_listado_$filas"
figura "planilla_sin_exportar_$filas"
figura "planilla_exportar_$filas"
razon planilla_ratio "planilla_listado_$filas" "planilla_sin_exportar_$filas"
printf 'planilla_memoria_pico: %d MB\n' "$((pico / 1024))"
printf 'planilla_memoria_pico_sin_exportar: %d MB\n' "$((pico_sin / 1024))"
printf 'planilla_memoria_de_la_exportacion: %d MB\n' "$(((pico - pico_sin) / 1024))"
printf 'planilla_archivo_tamanio: %d MB\n' "$(($(stat -c %s "$d/listado.xlsx") / 1048576))"
rm -rf "$d"
