#!/usr/bin/env bash
# The preview of the Form 3055 listing of 999,999 records (first page, memory)
# and the PDF of it and of the error list report of as many rows.
#   bash bench/listados_vista.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
cd "$(dirname "$0")/.."
d="$work/listados_vista"
# Qt wants a private runtime folder; without one it warns on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
"$bin/listados_vista" generar "$d" 999999
"$bin/listados_vista" medir "$d" reports
rm -rf "$d"
