#!/usr/bin/env bash
# Changes of one record on tables of 999,999 records, and the rewrites beside
# the floor of writing the same bytes with a flush; one-record changes beside
# one 4 KiB write and its flush.
set -euo pipefail
work="$1"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN must name the release build folder}"
d="$work/tabla_cambios"
rm -rf "$d"
mkdir -p "$d"
"$bin/bench/tabla_cambios" "$d"
rm -rf "$d"
mkdir -p "$d"
"$bin/bench/cambio_un_registro" preparar "$d"
"$bin/bench/cambio_un_registro" medir "$d"
rm -rf "$d"
