#!/usr/bin/env bash
# build.sh release|asan [target...] : configures one configuration under build/<name> and builds
# the given targets, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
jobs=${ZRX_JOBS:-$(nproc)}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DZRX_SANITIZE=OFF) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DZRX_SANITIZE=ON -DZRX_BENCH=OFF) ;;
  *) echo "usage: $0 release|asan [target...]" >&2; exit 2 ;;
esac
# The build switches (see the README) go to CMake when set; when unset, their defaults apply
# again instead of what an earlier run left in the cache. The configuration's own flags come last.
switches=()
for var in ZRX_SUBSYSTEMS ZRX_TESTS ZRX_BENCH; do
  if [ -n "${!var:-}" ]; then
    switches+=("-D$var=${!var}")
  else
    switches+=("-U$var")
  fi
done
cmake -S . -B "build/$kind" -G Ninja "${switches[@]}" "${flags[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "build/$kind" -j "$jobs" "${targets[@]}"
