#!/usr/bin/env bash
# build.sh release|asan : configures and builds one configuration under build/<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${ZRX_JOBS:-$(nproc)}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DZRX_SANITIZE=OFF) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DZRX_SANITIZE=ON -DZRX_BENCH=OFF) ;;
  *) echo "usage: $0 release|asan" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j "$jobs"
