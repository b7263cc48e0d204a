#!/usr/bin/env bash
# The benchmark scripts' arithmetic: medians (odd and even counts, samples
# out of order, numbers of different lengths), least and greatest, ratios
# taken round by round, and what is printed from the samples.
#   bash tests/bench/test_medidas.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=../../bench/comun/medidas.sh
source "${1:?SOURCE_DIR}/bench/comun/medidas.sh"

fallos=0
igual() {  # NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FALLA $1: se esperaba «$2», salio «$3»" >&2
    fallos=$((fallos + 1))
  fi
}

# estadistica: median, min, max.
while IFS='|' read -r muestras esperado; do
  # shellcheck disable=SC2086
  igual "estadistica $muestras" "$esperado" "$(estadistica $muestras)"
done <<'CASOS'
0.5|0.5 0.5 0.5
3 1 2|2 1 3
9 10 2 1|5.5 1 10
0.250 0.125 1.5 0.0625 12|0.25 0.0625 12
4 4 1 4 9|4 1 9
CASOS
estadistica > /dev/null 2>&1 && { echo "FALLA estadistica sin muestras no fallo" >&2; fallos=$((fallos + 1)); }

igual "cocientes" "2 0.5 1.5" "$(cocientes "4 1 3" "2 2 2")"
cocientes "1 2" "1" > /dev/null 2>&1 && { echo "FALLA cocientes de largo distinto" >&2; fallos=$((fallos + 1)); }
cocientes "1" "0" > /dev/null 2>&1 && { echo "FALLA cocientes por cero" >&2; fallos=$((fallos + 1)); }

# Samples noted, a program's output read, figures and a ratio printed.
anotar prod 0.30 s
anotar prod 0.10 s
anotar prod 0.20 s
salida=$(mktemp)
trap 'rm -f "$salida"' EXIT
printf 'piso: 0.1 s\npiso: 0.05 s\npiso: 0.2 s\nhilos: 2\nresultado: valido\n' > "$salida"
anotar_salida "$salida"
igual "figura" "prod: 0.200 s (0.100-0.300, 3 vueltas)" "$(figura prod)"
igual "figura leida" "piso: 0.100 s (0.050-0.200, 3 vueltas)" "$(figura piso)"
igual "figura sin unidad" "hilos: 2 (2-2, 1 vueltas)" "$(figura hilos)"
anotar ms 1.25 ms
anotar ms 0.5 ms
igual "figura en ms" "ms: 0.88 ms (0.50-1.25, 2 vueltas)" "$(figura ms)"
# Ratios pair the samples of one round: 3, 2 and 1, median 2.
igual "razon" "r: 2.00 (1.00-3.00, 3 vueltas)" "$(razon r prod piso)"
# Per round 1, 0.5 and 3, median 1, where the ratio of the medians would be 2.
for v in "1 1" "2 4" "3 1"; do
  anotar a "${v% *}" s
  anotar b "${v#* }" s
done
igual "razon por vuelta" "q: 1.00 (0.50-3.00, 3 vueltas)" "$(razon q a b)"

# tomar: what the command took (at least its sleep) noted; a failure stops the script.
tomar corto sleep 0.05
t=$(estadistica ${_muestras[corto]})
LC_ALL=C awk -v t="${t%% *}" 'BEGIN { exit !(t >= 0.05) }' || { echo "FALLA tomar midio $t" >&2; fallos=$((fallos + 1)); }
( tomar falla false ) 2> /dev/null && { echo "FALLA tomar no se detuvo" >&2; fallos=$((fallos + 1)); }

[ "$fallos" -eq 0 ] && echo "medidas: bien"
exit "$fallos"
