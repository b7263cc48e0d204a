#!/usr/bin/env bash
# The Form 9999 entry screen on 300,000 items (1,000,000 records): opening,
# paging to the last item, adding, modifying and deleting an item.
#   bash bench/entrada_9999.sh WORKDIR      ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
work="${1:?WORKDIR}"
bin="${QV_BENCH_BIN:?QV_BENCH_BIN}/bench"
d="$work/entrada_9999"
rm -rf "$d"
mkdir -p "$d"
"$bin/entrada_9999" "$d"
rm -rf "$d"
