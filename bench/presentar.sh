#!/usr/bin/env bash
# quelvara-cli presentar over 999,999 Form 3055 records and 100,000 of each
# other form (import, presentation check, stamped files written durably), as
# a whole process taken in turns with its floor: the same output bytes
# written anew and flushed. Page cache warm for both; and the tool's peak
# memory.
#   bash bench/presentar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/presentar"
rm -rf "$d"
mkdir -p "$d/piso" "$d/hechos"

"$bin/bench/generar_lote" 3055 "$d/lote3055.txt" 999999
"$bin/bench/generar_lote" 2929 "$d/lote2929.txt" 100000
"$bin/bench/generar_lote" 9999 "$d/lote9999.txt" 100000

# The command, after the prefix given (none, or what measures its memory).
presentar_con() {
  "$@" "$bin/cli/quelvara-cli" presentar --entidad 123 --desde 20260101 --hasta 20261231 \
    --f2929 "$d/lote2929.txt" --f3055 "$d/lote3055.txt" --f9999 "$d/lote9999.txt" \
    --salida "$d/salida" > "$d/presentar.out"
}
presentar() { presentar_con; }
hechos=("$d/hechos/p2929.txt" "$d/hechos/p3055.txt" "$d/hechos/p9999.txt")
piso() { escribir_durable "$d/piso" "${hechos[@]}"; }
calentar() { cat "$d"/lote*.txt "$@" > /dev/null; }

# The output checked, kept as the floor's bytes and its lines counted.
presentar
total=0
for f in 2929:278 3055:361 9999:306; do
  n=${f%%:*}
  ancho=${f##*:}
  lineas=$(wc -l < "$d/salida/p$n.txt")
  esperadas=$(wc -l < "$d/lote$n.txt")
  bytes=$(stat -c %s "$d/salida/p$n.txt")
  if [ "$lineas" -ne "$esperadas" ] || [ "$bytes" -ne $((lineas * (ancho + 2))) ]; then
    echo "presentar: p$n.txt no tiene las líneas esperadas" >&2
    exit 1
  fi
  total=$((total + lineas))
  cp "$d/salida/p$n.txt" "$d/hechos/"
done
salida_bytes=$(cat "${hechos[@]}" | wc -c)
rm -rf "$d/salida"

for _ in $(seq "$vueltas"); do
  calentar
  sync
  tomar "presentar_$total" presentar
  rm -rf "$d/salida"
  calentar "${hechos[@]}"
  sync
  tomar presentar_piso_mismos_bytes piso
  rm -f "$d"/piso/*
done
rm -rf "$d/salida"
presentar_con /usr/bin/time -f %M -o "$d/pico.txt"
pico_kb=$(tail -1 "$d/pico.txt")

figura "presentar_$total"
echo "presentar_piso_bytes: $((salida_bytes / 1048576)) MB (p2929.txt, p3055.txt y p9999.txt)"
figura presentar_piso_mismos_bytes
razon presentar_ratio "presentar_$total" presentar_piso_mismos_bytes
printf 'presentar_memoria_pico: %d MB\n' "$((pico_kb / 1024))"
rm -rf "$d"
