#!/usr/bin/env bash
# The consultation screens offscreen: 999,999 records of Forms 3055 and 2929
# and 300,000 Form 9999 items (1,000,000 records); on every core, then on two.
#   bash bench/consulta.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
[ -x "$bin/consulta_pantallas" ] || { echo "consulta: sin la aplicacion Qt no hay pantallas que medir" >&2; exit 0; }
d="$work/consulta"
rm -rf "$d"
echo "consulta_nucleos: $(nproc)"
for f in 3055 2929 9999; do
  "$bin/consulta_pantallas" generar "$f" "$d"
  "$bin/consulta_pantallas" medir "$f" "$d" 2>/dev/null
  if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    taskset -c 0,1 "$bin/consulta_pantallas" medir "$f" "$d" 2>/dev/null | sed 's/^consulta_/consulta_2nucleos_/'
  fi
  rm -f "$d/f$f".*
done
rm -rf "$d"
