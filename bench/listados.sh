#!/usr/bin/env bash
# The listing plan: the error list report laid out over 1,000,000 rows.
set -euo pipefail
bin="${QV_BENCH_BIN:?QV_BENCH_BIN must name the release build folder}"
cd "$(dirname "$0")/.."
"$bin/bench/listados_plan" reports 1000000
