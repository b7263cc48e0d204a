#!/usr/bin/env bash
# The batch import of Form 3055 (read, sort, validate, store durably with the
# haircut amount) through the application's own command, as a whole process
# (start, removal of the old tables, their creation, import, exit), taken in
# turns with its floor, the bytes it leaves (the table and its tags) written
# anew and flushed, and with a plain C program that only writes the same
# records to a DBF with shapelib; then the same import with one error in its
# last line, which must leave the table as it was.
#   bash bench/importar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
d="$work/importar"
rm -rf "$d"
mkdir -p "$d/piso" "$d/hechos"

lineas=999999
lote="$d/lote3055.txt"
"$bin/generar_lote" 3055 "$lote" "$lineas"
"$bin/generar_lote" 3055 "$d/lote3055_error.txt" "$lineas" --error-final

campo() { sed -n "s/^$1: //p" "$2"; }
importar() { "$bin/importar_f3055" "$d/inst" "$lote" > "$d/importar.out"; }
shapelib() { "$bin/peer_importar_shapelib" "$lote" "$d/peer.dbf" > /dev/null; }
piso() { escribir_durable "$d/piso" "$d/hechos/f3055.dbf" "$d/hechos/f3055.tags"; }

cat "$lote" > /dev/null
for v in $(seq "$vueltas"); do
  # Each starts with no writes of another still pending on the disk.
  sync
  tomar "importar_3055_$lineas" importar
  if [ "$(campo resultado "$d/importar.out")" != valido ] || [ "$(campo registros "$d/importar.out")" != "$lineas" ]; then
    echo "importar: el lote no se cargo entero" >&2
    cat "$d/importar.out" >&2
    exit 1
  fi
  if [ "$v" -eq 1 ]; then
    cp "$d/inst/datos/f3055.dbf" "$d/inst/datos/f3055.tags" "$d/hechos/"
    pico_kb=$(campo memoria_pico_kb "$d/importar.out")
    hilos=$(campo hilos "$d/importar.out")
  fi
  cat "$lote" "$d/hechos/f3055.dbf" "$d/hechos/f3055.tags" > /dev/null
  sync
  tomar importar_piso_mismos_bytes piso
  rm -f "$d"/piso/*
  sync
  tomar importar_peer_shapelib shapelib
  rm -f "$d/peer.dbf"
done
piso_bytes=$(($(stat -c %s "$d/hechos/f3055.dbf") + $(stat -c %s "$d/hechos/f3055.tags")))
lote_bytes=$(stat -c %s "$lote")

# One error in the last line, imported over the table just loaded.
# The table and its tags (the kept journal beside them may change).
huella() { (cd "$d/inst/datos" && sha1sum f3055.dbf f3055.tags); }
antes=$(huella)
cat "$d/lote3055_error.txt" > /dev/null
error_final() { "$bin/importar_f3055" "$d/inst" "$d/lote3055_error.txt" --conservar > "$d/error.out"; }
tomar importar_error_final error_final
despues=$(huella)
if [ "$(campo resultado "$d/error.out")" != errores ] || [ "$antes" != "$despues" ]; then
  echo "importar: el lote con un error cambio la tabla" >&2
  cat "$d/error.out" >&2
  exit 1
fi

echo "importar_hilos: $hilos"
figura "importar_3055_$lineas"
echo "importar_piso_bytes: $((piso_bytes / 1048576)) MB (f3055.dbf y f3055.tags)"
figura importar_piso_mismos_bytes
figura importar_peer_shapelib
razon importar_ratio_piso "importar_3055_$lineas" importar_piso_mismos_bytes
razon importar_ratio_shapelib "importar_3055_$lineas" importar_peer_shapelib
printf 'importar_memoria_pico: %d MB\n' "$((pico_kb / 1024))"
printf 'lote_tamanio: %d MB\n' "$((lote_bytes / 1048576))"
printf 'importar_memoria_por_lote: %.2f\n' "$(awk -v m="$pico_kb" -v l="$lote_bytes" 'BEGIN { print m * 1024 / l }')"
figura importar_error_final
printf 'importar_error_final_tabla_intacta: 1\n'
rm -rf "$d"
