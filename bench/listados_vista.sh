#!/usr/bin/env bash
# The preview of the Form 3055 listing of 999,999 records (first page, memory)
# and the PDF of it and of the error list report of as many rows.
#   bash bench/listados_vista.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
cd "$(dirname "$0")/.."
d="$work/listados_vista"
"$bin/listados_vista" generar "$d" 999999
"$bin/listados_vista" medir "$d" reports
rm -rf "$d"
