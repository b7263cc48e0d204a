#!/usr/bin/env bash
# The batch import of Form 3055 (read, sort, validate, store durably with the
# haircut amount) through the application's own command, against a plain C
# program that only writes the same records to a DBF with shapelib; then the
# same import with one error in its last line, which must leave the table as
# it was.
#   bash bench/importar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
d="$work/importar"
rm -rf "$d"
mkdir -p "$d"

lineas=999999
"$bin/generar_lote" 3055 "$d/lote3055.txt" "$lineas"
"$bin/generar_lote" 3055 "$d/lote3055_error.txt" "$lineas" --error-final

segundos() { date +%s.%N; }
campo() { sed -n "s/^$1: //p" "$2"; }

# Page cache warm for both.
cat "$d/lote3055.txt" > /dev/null
t0=$(segundos)
"$bin/peer_importar_shapelib" "$d/lote3055.txt" "$d/peer.dbf" > "$d/peer.out"
t1=$(segundos)
peer=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
rm -f "$d/peer.dbf"

cat "$d/lote3055.txt" > /dev/null
"$bin/importar_f3055" "$d/inst" "$d/lote3055.txt" > "$d/importar.out"
if [ "$(campo resultado "$d/importar.out")" != valido ] || [ "$(campo registros "$d/importar.out")" != "$lineas" ]; then
  echo "importar: el lote no se cargo entero" >&2
  cat "$d/importar.out" >&2
  exit 1
fi
producto=$(campo segundos "$d/importar.out")
pico_kb=$(campo memoria_pico_kb "$d/importar.out")
lote_bytes=$(stat -c %s "$d/lote3055.txt")

# One error in the last line, imported over the table just loaded.
huella() { (cd "$d/inst/datos" && sha1sum f3055.*); }
antes=$(huella)
cat "$d/lote3055_error.txt" > /dev/null
"$bin/importar_f3055" "$d/inst" "$d/lote3055_error.txt" --conservar > "$d/error.out"
despues=$(huella)
if [ "$(campo resultado "$d/error.out")" != errores ] || [ "$antes" != "$despues" ]; then
  echo "importar: el lote con un error cambio la tabla" >&2
  cat "$d/error.out" >&2
  exit 1
fi
error_final=$(campo segundos "$d/error.out")

printf 'importar_3055_%s: %.3f s\n' "$lineas" "$producto"
printf 'importar_peer_shapelib: %.3f s\n' "$peer"
printf 'importar_ratio: %.3f\n' "$(awk -v p="$producto" -v q="$peer" 'BEGIN { print p / q }')"
printf 'importar_memoria_pico: %d MB\n' "$((pico_kb / 1024))"
printf 'lote_tamanio: %d MB\n' "$((lote_bytes / 1048576))"
printf 'importar_memoria_por_lote: %.2f\n' "$(awk -v m="$pico_kb" -v l="$lote_bytes" 'BEGIN { print m * 1024 / l }')"
printf 'importar_error_final: %.3f s\n' "$error_final"
printf 'importar_error_final_tabla_intacta: 1\n'
rm -rf "$d"
