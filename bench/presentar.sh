#!/usr/bin/env bash
# quelvara-cli presentar over 999,999 Form 3055 records and 100,000 of each
# other form (import, presentation check, stamped files written durably),
# against a plain cat of the three batch files into an output folder, page
# cache warm, side by side.
#   bash bench/presentar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/presentar"
rm -rf "$d"
mkdir -p "$d"

"$bin/bench/generar_lote" 3055 "$d/lote3055.txt" 999999
"$bin/bench/generar_lote" 2929 "$d/lote2929.txt" 100000
"$bin/bench/generar_lote" 9999 "$d/lote9999.txt" 100000
# The generated files reach the disk first, so that neither run pays for them.
sync

segundos() { date +%s.%N; }
calentar() { cat "$d/lote2929.txt" "$d/lote3055.txt" "$d/lote9999.txt" > /dev/null; }

calentar
mkdir -p "$d/copia"
t0=$(segundos)
cat "$d/lote2929.txt" > "$d/copia/p2929.txt"
cat "$d/lote3055.txt" > "$d/copia/p3055.txt"
cat "$d/lote9999.txt" > "$d/copia/p9999.txt"
t1=$(segundos)
rm -rf "$d/copia"

# For reference: the same copy made durable, as the presentation files are.
calentar
mkdir -p "$d/copia"
t4=$(segundos)
cat "$d/lote2929.txt" > "$d/copia/p2929.txt"
cat "$d/lote3055.txt" > "$d/copia/p3055.txt"
cat "$d/lote9999.txt" > "$d/copia/p9999.txt"
sync "$d/copia/p2929.txt" "$d/copia/p3055.txt" "$d/copia/p9999.txt"
t5=$(segundos)
rm -rf "$d/copia"

calentar
t2=$(segundos)
estado=0
"$bin/cli/quelvara-cli" presentar --entidad 123 --desde 20260101 --hasta 20261231 \
  --f2929 "$d/lote2929.txt" --f3055 "$d/lote3055.txt" --f9999 "$d/lote9999.txt" \
  --salida "$d/salida" > "$d/presentar.out" || estado=$?
t3=$(segundos)
if [ "$estado" -ne 0 ]; then
  echo "presentar: terminó con estado $estado" >&2
  head -5 "$d/presentar.out" >&2
  exit 1
fi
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
done

producto=$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')
copia=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
printf 'presentar_1299999: %.3f s\n' "$producto"
printf 'presentar_cat: %.3f s\n' "$copia"
printf 'presentar_ratio: %.3f\n' "$(awk -v p="$producto" -v q="$copia" 'BEGIN { print p / q }')"
printf 'presentar_cat_sync: %.3f s\n' "$(awk -v a="$t4" -v b="$t5" 'BEGIN { print b - a }')"
rm -rf "$d"
