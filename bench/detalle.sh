#!/usr/bin/env bash
# The explanation of the error rows, over a Form 3055 batch file of 999,999
# lines with one error each (a blank name): quelvara-cli validar plain, with
# --detalle and with --resumen, page cache warm, best of five runs each; and
# the error list screen opened over the 999,999 rows after the application's
# own import (offscreen). The screen benchmark needs a build with the Qt
# application: when QV_BENCH_BIN has none, one is made beside it.
#   bash bench/detalle.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}"
d="$work/detalle"
rm -rf "$d"
mkdir -p "$d"

lineas=999999
lote="$d/lote3055.txt"
"$bin/bench/generar_lote" 3055 "$lote" "$lineas" --error-todas

segundos() { date +%s.%N; }
# Best of five runs of validar with the given option ("" for none), under
# the command prefix in $con (e.g. taskset for two cores).
con=""
medir() {
  local mejor=""
  for _ in 1 2 3 4 5; do
    cat "$lote" > /dev/null
    local t0 t1
    t0=$(segundos)
    set +e
    # shellcheck disable=SC2086
    $con "$bin/cli/quelvara-cli" validar --formula 3055 --hasta 20261231 $1 "$lote" > "$d/salida.txt" 2> "$d/errores.txt"
    local estado=$?
    set -e
    t1=$(segundos)
    if [ "$estado" -ne 1 ]; then
      echo "detalle: validar $1 termino con estado $estado" >&2
      exit 1
    fi
    local s
    s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    mejor=$(awk -v m="$mejor" -v s="$s" 'BEGIN { print (m == "" || s < m) ? s : m }')
  done
  echo "$mejor"
}

simple=$(medir "")
filas=$(wc -l < "$d/salida.txt")
detalle=$(medir --detalle)
filas_detalle=$(wc -l < "$d/salida.txt")
resumen=$(medir --resumen)
if [ "$filas" -ne "$lineas" ] || [ "$filas_detalle" -ne "$lineas" ]; then
  echo "detalle: se esperaban $lineas filas ($filas, $filas_detalle)" >&2
  exit 1
fi

# The tool splits its work over the processor's threads, at most 16.
n=$(nproc)
printf 'hilos: %d\n' "$((n < 16 ? n : 16))"
printf 'validar_errores_%s: %.3f s\n' "$lineas" "$simple"
printf 'validar_detalle_%s: %.3f s\n' "$lineas" "$detalle"
printf 'validar_resumen_%s: %.3f s\n' "$lineas" "$resumen"
printf 'validar_detalle_ratio: %.3f\n' "$(awk -v p="$detalle" -v q="$simple" 'BEGIN { print p / q }')"
printf 'validar_resumen_ratio: %.3f\n' "$(awk -v p="$resumen" -v q="$simple" 'BEGIN { print p / q }')"

# The same on two cores, where taskset can pin the tool to them.
if command -v taskset > /dev/null && [ "$(nproc)" -ge 2 ]; then
  con="taskset -c 0,1"
  simple2=$(medir "")
  detalle2=$(medir --detalle)
  printf 'nucleos_taskset: 2 nucleos\n'  # the same threads as above, on two cores
  printf 'validar_errores_2nucleos_%s: %.3f s\n' "$lineas" "$simple2"
  printf 'validar_detalle_2nucleos_%s: %.3f s\n' "$lineas" "$detalle2"
  printf 'validar_detalle_2nucleos_ratio: %.3f\n' "$(awk -v p="$detalle2" -v q="$simple2" 'BEGIN { print p / q }')"
  con=""
fi

ui="$bin/bench/abrir_ferrores"
if [ ! -x "$ui" ]; then
  raiz="$(cd "$(dirname "$0")/.." && pwd)"
  cmake -S "$raiz" -B "$bin-ui" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVARA_TESTS=OFF -DQUELVARA_UI=ON >/dev/null
  cmake --build "$bin-ui" --target abrir_ferrores >/dev/null
  ui="$bin-ui/bench/abrir_ferrores"
fi
cat "$lote" > /dev/null
QT_QPA_PLATFORM=offscreen "$ui" "$d/inst" "$lote" > "$d/ui.out" 2> "$d/ui.err"
campo() { sed -n "s/^$1: //p" "$d/ui.out"; }
if [ "$(campo filas)" != "$lineas" ]; then
  echo "detalle: la lista de errores no tiene $lineas filas" >&2
  cat "$d/ui.out" "$d/ui.err" >&2
  exit 1
fi
printf 'importar_con_errores_%s: %.3f s\n' "$lineas" "$(campo segundos_importacion)"
printf 'ferrores_apertura_%s: %.3f s\n' "$lineas" "$(campo segundos_apertura)"
rm -rf "$d"
