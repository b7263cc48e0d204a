# The arithmetic and the timing shared by the benchmark scripts (sourced).
#
# A figure is a list of samples, one per round; it is printed as its median
# with the least and the greatest sample:
#     name: MEDIAN unit (MIN-MAX, N vueltas)
# A ratio is taken round by round (each sample of a figure over the sample of
# its peer or floor in the same round, the two run one after the other), and
# printed likewise without a unit. Taken in turns, product and peer see the
# same load on the machine; only such ratios are worth comparing between runs.
#
#   tomar NAME CMD...        runs CMD as it is (a whole process, start to exit)
#                            and adds its seconds to NAME; stops the script
#                            when CMD fails
#   anotar NAME VALUE UNIT   adds a sample taken by other means
#   anotar_salida FILE [PREFIX]
#                            adds every "name: number unit" line of FILE
#   figura NAME [DECIMALS]   prints NAME (seconds to the millisecond, other
#                            units with the decimals of its first sample)
#   razon NAME A B           prints NAME, the ratios of A's samples over B's
#
# Pure helpers, tested on their own: estadistica V... prints "MEDIAN MIN MAX";
# cocientes "A1 A2 ..." "B1 B2 ..." prints A1/B1 A2/B2 ...

vueltas="${QV_BENCH_VUELTAS:-5}"
declare -A _muestras=() _unidades=()

estadistica() {
  [ "$#" -gt 0 ] || { echo "estadistica: sin muestras" >&2; return 1; }
  printf '%s\n' "$@" | LC_ALL=C sort -g | LC_ALL=C awk '
    { v[NR] = $1 }
    END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.9g %.9g %.9g\n", m, v[1], v[NR]
    }'
}

cocientes() {
  LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " ")
    if (n != m || n == 0) { print "cocientes: listas de largo distinto" > "/dev/stderr"; exit 1 }
    for (i = 1; i <= n; ++i) {
      if (y[i] + 0 == 0) { print "cocientes: division por cero" > "/dev/stderr"; exit 1 }
      printf "%.9g%s", x[i] / y[i], (i < n ? " " : "\n")
    }
  }'
}

anotar() {
  _muestras[$1]="${_muestras[$1]:-}${_muestras[$1]:+ }$2"
  _unidades[$1]="${3:-}"
}

# Microseconds since the epoch, without starting a process.
_ahora_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

tomar() {
  local nombre=$1
  shift
  local t0 t1 estado=0
  t0=$(_ahora_us)
  "$@" || estado=$?
  t1=$(_ahora_us)
  if [ "$estado" -ne 0 ]; then
    echo "$nombre: termino con estado $estado: $*" >&2
    exit 1
  fi
  anotar "$nombre" "$(LC_ALL=C awk -v d=$((t1 - t0)) 'BEGIN { printf "%.6f", d / 1e6 }')" s
}

anotar_salida() {
  local nombre valor unidad
  while IFS=' ' read -r nombre valor unidad; do
    [[ "$nombre" == *: && "$valor" =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || continue
    anotar "${2:-}${nombre%:}" "$valor" "$unidad"
  done < "$1"
}

figura() {
  local s
  s=$(estadistica ${_muestras[$1]:?"figura: $1 sin muestras"}) || exit 1
  local n primera d=${2:-}
  n=$(wc -w <<< "${_muestras[$1]}")
  # Seconds to the millisecond; anything else with the decimals it came with.
  if [ -z "$d" ] && [ "${_unidades[$1]:-}" = s ]; then
    d=3
  elif [ -z "$d" ]; then
    primera=${_muestras[$1]%% *}
    d=0
    if [[ "$primera" == *.* ]]; then
      primera=${primera##*.}
      d=${#primera}
    fi
  fi
  LC_ALL=C awk -v s="$s" -v nombre="$1" -v u="${_unidades[$1]:-}" -v d="$d" -v n="$n" 'BEGIN {
    split(s, e, " ")
    f = "%." d "f"
    printf "%s: " f "%s (" f "-" f ", %d vueltas)\n", nombre, e[1], (u == "" ? "" : " " u), e[2], e[3], n
  }'
}

razon() {
  local c
  c=$(cocientes "${_muestras[$2]:?"razon: $2 sin muestras"}" "${_muestras[$3]:?"razon: $3 sin muestras"}") || exit 1
  # shellcheck disable=SC2086
  _muestras[$1]="$c"
  _unidades[$1]=""
  figura "$1" 2
}

# The figures of a program's output, median first, in the order they came.
figuras_de() {
  local nombre
  while IFS=' ' read -r nombre _; do
    [[ "$nombre" == *: ]] || continue
    nombre="${2:-}${nombre%:}"
    if [ -n "${_muestras[$nombre]:-}" ]; then figura "$nombre" "${3:-}"; fi
  done < "$1"
}

# Writes FILE... anew into FOLDER (the same names) and flushes each once: the
# floor of any program that leaves those bytes durably on the disk.
escribir_durable() {
  local carpeta=$1
  shift
  local f destinos=()
  for f in "$@"; do
    cat "$f" > "$carpeta/${f##*/}"
    destinos+=("$carpeta/${f##*/}")
  done
  sync "${destinos[@]}"
}
