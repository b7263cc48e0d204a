#!/usr/bin/env bash
# quelvara-cli comparar over two presentations of a million records per form
# (about 1 % withdrawn, 1 % added and 1 % changed, in another order), against a
# plain cat of the six files, page cache warm, side by side.
#   bash bench/comparar.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/comparar"
rm -rf "$d"
mkdir -p "$d"
python3 "$(dirname "$0")/comparar_generar.py" "$d/anterior" "$d/actual" 1000000

segundos() { date +%s.%N; }
calentar() { cat "$d"/anterior/* "$d"/actual/* > /dev/null; }

calentar
t0=$(segundos)
cat "$d"/anterior/* "$d"/actual/* > /dev/null
t1=$(segundos)

calentar
t2=$(segundos)
estado=0
"$bin/cli/quelvara-cli" comparar --anterior "$d/anterior" --actual "$d/actual" > "$d/comparar.out" || estado=$?
t3=$(segundos)
if [ "$estado" -ne 1 ]; then
  echo "comparar: terminó con estado $estado" >&2
  exit 1
fi

producto=$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')
copia=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
printf 'comparar_3x1000000: %.3f s\n' "$producto"
printf 'comparar_cat: %.3f s\n' "$copia"
printf 'comparar_ratio: %.3f\n' "$(awk -v p="$producto" -v q="$copia" 'BEGIN { print p / q }')"
rm -rf "$d"
