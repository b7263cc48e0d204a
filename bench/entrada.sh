#!/usr/bin/env bash
# The entry screens' operations over 999,999 records of Forms 3055 and 2929,
# and the floor set by the disk for the two that rewrite a whole table (the
# Form 2929 modification and the purge at closing): the bytes they leave
# written anew and flushed, taken in turns with them over several rounds.
#   bash bench/entrada.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
d="$work/entrada"
rm -rf "$d"
mkdir -p "$d/piso"
lineas=999999
"$bin/generar_lote" 3055 "$d/lote3055.txt" "$lineas"
"$bin/generar_lote" 2929 "$d/lote2929.txt" "$lineas"
sync
for _ in $(seq "$vueltas"); do
  "$bin/entrada" "$d/inst" "$d/lote3055.txt" "$d/lote2929.txt" > "$d/entrada.out"
  grep -v '^entrada_bytes_' "$d/entrada.out" > "$d/figuras.out"
  anotar_salida "$d/figuras.out"
  for f in f3055 f2929; do
    cat "$d/inst/datos/$f.dbf" > /dev/null
    sync
    tomar "entrada_disco_mismos_bytes_$f" escribir_durable "$d/piso" "$d/inst/datos/$f.dbf"
    rm -f "$d/piso/$f.dbf"
  done
done
figuras_de "$d/figuras.out"
# The scans of a search and of a new record's checks, on two cores.
if command -v taskset >/dev/null; then
  taskset -c 0,1 "$bin/entrada" "$d/inst2" "$d/lote3055.txt" "$d/lote2929.txt" |
    sed -n 's/^\(entrada_\(buscar\|buscar_otra\|grabar_chequeos\)_f[0-9]*\):/\1_2nucleos:/p'
  rm -rf "$d/inst2"
fi
figura entrada_disco_mismos_bytes_f3055
figura entrada_disco_mismos_bytes_f2929
razon entrada_cerrar_depurando_f3055_ratio entrada_cerrar_depurando_f3055 entrada_disco_mismos_bytes_f3055
razon entrada_modificar_f2929_ratio entrada_modificar_f2929 entrada_disco_mismos_bytes_f2929
rm -rf "$d"
