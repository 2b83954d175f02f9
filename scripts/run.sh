#!/usr/bin/env bash
# Installs what is missing, builds Brevilox (the first build takes several minutes, later ones only
# what changed), and starts it in this desktop session, or hands over to it when it already runs
# (scripts/launch.sh does the starting; see there).
#   scripts/run.sh [brevilox-auth:address]
#   scripts/run.sh --dev-server
# With no configuration naming a backend, or with --dev-server, it runs Brevilox against the local
# stand-in server (tools/dev-server), so sign-in, the hotkey, a run and Apply work without any account.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The stand-in is built as well: it is what runs when nothing is configured.
cmake --build build --parallel "$(nproc)" --target brevilox brevilox-dev-server
exec bash scripts/launch.sh "$@"
