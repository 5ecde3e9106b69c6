#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/release/zorvane "$@"
