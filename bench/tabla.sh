#!/usr/bin/env bash
# The table engine against shapelib's DBF writer: 1,000,000 f3055 records
# appended, and the table reopened with its four tags built (times taken by
# the programs themselves); beside the floor of the bytes the append leaves
# (the table and its tags) written anew with one flush; taken in turns.
set -euo pipefail
source "$(dirname "$0")/comun/medidas.sh"
work="$1"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN must name the release build folder}"
d="$work/tabla"
rm -rf "$d"
mkdir -p "$d/piso" "$d/hechos"
for v in $(seq "$vueltas"); do
  # Each program starts with no writes of another still pending on the disk.
  sync
  "$bin/bench/tabla_agregar" "$d" > "$d/producto.out"
  anotar_salida "$d/producto.out"
  if [ "$v" -eq 1 ]; then cp "$d/f3055.dbf" "$d/f3055.tags" "$d/hechos/"; fi
  rm -f "$d"/f3055.*
  cat "$d"/hechos/* > /dev/null
  sync
  tomar tabla_disco_mismos_bytes_1M escribir_durable "$d/piso" "$d"/hechos/*
  rm -f "$d"/piso/*
  sync
  "$bin/bench/peer_shapelib" "$d/peer.dbf" > "$d/peer.out"
  anotar_salida "$d/peer.out"
  rm -f "$d/peer.dbf"
done
figuras_de "$d/producto.out"
figuras_de "$d/peer.out"
echo "tabla_piso_bytes: $(($(cat "$d"/hechos/* | wc -c) / 1048576)) MB ($(cd "$d/hechos" && echo *))"
figura tabla_disco_mismos_bytes_1M
razon tabla_agregar_ratio tabla_agregar_1M peer_shapelib_agregar_1M
razon tabla_agregar_ratio_piso tabla_agregar_1M tabla_disco_mismos_bytes_1M
rm -rf "$d"
