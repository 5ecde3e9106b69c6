#!/usr/bin/env bash
# Installs what is missing, builds the bundled example (the point-to-point network ppnet) in the
# release configuration and runs it; arguments go to the example (name=value parameter settings).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release ppnet
exec build/release/examples/ppnet "$@"
