#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
# apt's and dpkg's output goes to build/setup.log; the terminal gets one line.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake ninja-build g++ make libgtest-dev libgmock-dev googletest libbenchmark-dev
          bison flex tcl-dev tk-dev libxml2-dev libboost-context-dev clang libclang-rt-14-dev clang-format
          xvfb xauth x11-utils fonts-dejavu-core imagemagick openbox xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  mkdir -p build
  log=build/setup.log
  echo "Installing ${missing[*]} (log: $log)"
  if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
    echo "Installing packages failed; see $log" >&2
    exit 1
  fi
fi
