#!/usr/bin/env bash
# Installs what is missing, builds the bundled example (the point-to-point network ppnet) in the
# release configuration and runs it; arguments go to the example (name=value parameter settings).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRX_SANITIZE=OFF >/dev/null
cmake --build build/release -j "${ZRX_JOBS:-$(nproc)}" --target ppnet
exec build/release/examples/ppnet "$@"
