#!/usr/bin/env bash
# Installs what is missing, builds Brevilox, and starts it in this desktop session, detached from
# the terminal, its output in ~/.local/state/brevilox/brevilox.log. Run again while it runs, the new
# launch reaches the running one (which shows its window) and ends.
#   scripts/run.sh [brevilox-auth:address]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: Brevilox needs an X11 desktop session, and DISPLAY is not set." >&2
  echo "run.sh: run it from a terminal inside your desktop." >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target brevilox

log_dir="${XDG_STATE_HOME:-$HOME/.local/state}/brevilox"
mkdir -p "$log_dir"
# Each launch writes its own file first: a second launch must not cut the running one's log.
launch_log=$(mktemp "$log_dir/launch.XXXXXX")
setsid ./build/src/brevilox "$@" >"$launch_log" 2>&1 </dev/null &
pid=$!

deadline=$((SECONDS + 15))
while [ $SECONDS -lt $deadline ]; do
  if grep -q "listening for second launches" "$launch_log"; then
    mv -f "$launch_log" "$log_dir/brevilox.log" # the program keeps writing to the moved file
    echo "Brevilox is running (process $pid): its icon is in the tray; quit from the tray menu."
    echo "Log: $log_dir/brevilox.log"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    if [ $status -eq 0 ] && grep -q "handed over to the running instance" "$launch_log"; then
      rm -f "$launch_log"
      echo "Brevilox was already running: it shows its window now."
      exit 0
    fi
    echo "run.sh: Brevilox ended with status $status:" >&2
    cat "$launch_log" >&2
    rm -f "$launch_log"
    exit 1
  fi
  sleep 0.1
done
echo "run.sh: Brevilox (process $pid) has not come up within 15 s; its output so far:" >&2
cat "$launch_log" >&2
exit 1
