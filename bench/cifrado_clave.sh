#!/usr/bin/env bash
# The password cipher: first use of a pass phrase (the key derivation) and a
# use with the key already derived.
#   bash bench/cifrado_clave.sh WORKDIR   ($QV_BENCH_BIN: the release build folder)
set -euo pipefail
"${QV_BENCH_BIN:?QV_BENCH_BIN}/bench/cifrado_clave"
