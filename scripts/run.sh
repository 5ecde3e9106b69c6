#!/usr/bin/env bash
# Installs what is missing, builds the release configuration's executable and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release zorvane
exec build/release/zorvane "$@"
