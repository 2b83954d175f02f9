#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything (app, tests, benchmarks) in build/.
#   scripts/build.sh --sanitize   builds in build-sanitize/ with AddressSanitizer (leak checking
#                                 included) and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # g++ sees uninitialised values in Qt's inline code that the instrumentation itself introduces.
  cflags="$flags -Wno-maybe-uninitialized"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" >/dev/null
  cmake --build build-sanitize --parallel "$(nproc)"
  exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
