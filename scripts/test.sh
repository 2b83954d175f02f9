#!/usr/bin/env bash
# Set up, build, and run every test with ctest inside a throwaway desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec bash scripts/desktop-session.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"
