#!/usr/bin/env bash
# Set up, build, and start Brevilox.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/src/brevilox "$@"
