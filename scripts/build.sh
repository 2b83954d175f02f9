#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything (app, tests, benchmarks) in build/.
#   scripts/build.sh --sanitize   builds the test programs (offscreen and desktop) in build-sanitize/
#                                 with AddressSanitizer (leak checking included) and
#                                 UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # g++ sees uninitialised values in Qt's inline code that the instrumentation itself introduces.
  cflags="$flags -Wno-maybe-uninitialized"
  # -O1 with line tables only: quick to build, still readable reports.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=None -DBREVILOX_WERROR=ON \
    "-DCMAKE_CXX_FLAGS=-O1 -g1 $cflags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" >/dev/null
  # Only what the tests run, offscreen and desktop: their programs, the program itself and the
  # tools and target applications they start (the test programs depend on those).
  targets=$(cmake --build build-sanitize --target help | sed -n 's/^\(brevilox_[a-z_]*_tests\): .*/\1/p')
  cmake --build build-sanitize --parallel "$(nproc)" --target $targets brevilox brevilox-dev-server brevilox_panel_render \
    brevilox_window_render
  exit 0
fi
# The Release configuration, the one a packager builds first, with warnings as errors.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVILOX_WERROR=ON >/dev/null
cmake --build build --parallel "$(nproc)"
