#!/usr/bin/env bash
# Set up, build, and run every test with ctest inside a throwaway desktop session; then build the
# sanitizer configuration and run the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer: the offscreen ones with leak checking, the desktop ones (in a desktop
# session of their own) without. Arguments go to the first ctest run.
#   BREVILOX_SANITIZE=0 skips the sanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/desktop-session.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"

if [ "${BREVILOX_SANITIZE:-1}" != "0" ]; then
  bash scripts/build.sh --sanitize
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-sanitize -L offscreen --output-on-failure --parallel "$(nproc)" --timeout 300
  # The desktop tests too: teardown order, the real keyring and the real program are where
  # use-after-free shows (the settings window freed after the model it used). Leaks are not
  # checked there: the session's libraries (GLib, AT-SPI, D-Bus) keep process-long caches.
  ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
    bash scripts/desktop-session.sh ctest --test-dir build-sanitize -L desktop --output-on-failure \
    --parallel "$(nproc)" --timeout 300
fi
