#!/usr/bin/env bash
# Starts the built Brevilox in this desktop session, detached from the terminal, its output in
# ~/.local/state/brevilox/brevilox.log. Run again while it runs, the new launch reaches the running
# one (which shows its window) and ends. scripts/run.sh builds first, then runs this.
#   scripts/launch.sh [brevilox-auth:address]
#   scripts/launch.sh --dev-server
# When no configuration names a backend (none of /etc/brevilox/config.json,
# $XDG_CONFIG_HOME/brevilox/config.json or BREVILOX_SETTINGS_DIR's config.json, nor the file named
# by BREVILOX_CONFIG), or with --dev-server, it also starts the stand-in server (tools/dev-server:
# backend, identity service and both sign-in providers on 127.0.0.1) and runs Brevilox against it
# with a throwaway settings folder; the stand-in ends when Brevilox ends.
# BREVILOX_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BREVILOX_BUILD_DIR:-build}"

dev_server=0
started=0
server_pid=""
# A launch that fails leaves no stand-in server behind.
trap 'if [ $started -eq 0 ] && [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi' EXIT
if [ "${1:-}" = "--dev-server" ]; then
  dev_server=1
  shift
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: Brevilox needs an X11 desktop session, and DISPLAY is not set." >&2
  echo "run.sh: run it from a terminal inside your desktop." >&2
  exit 1
fi

# True when a configuration file the program reads gives a backend address.
names_backend() {
  [ -n "$1" ] && [ -r "$1" ] && grep -q '"backendBaseURL"[[:space:]]*:[[:space:]]*"[^"]' "$1"
}
implicit=0
if [ $dev_server -eq 0 ]; then
  user_config="${BREVILOX_SETTINGS_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/brevilox}/config.json"
  if ! names_backend /etc/brevilox/config.json && ! names_backend "$user_config" \
    && ! names_backend "${BREVILOX_CONFIG:-}"; then
    dev_server=1
    implicit=1
    echo "No backend configured: using the local stand-in server; answers are fixed transformations — see README to point it at a backend"
  fi
fi

log_dir="${XDG_STATE_HOME:-$HOME/.local/state}/brevilox"
mkdir -p "$log_dir"
# Each launch writes its own file first: a second launch must not cut the running one's log.
launch_log=$(mktemp "$log_dir/launch.XXXXXX")

if [ $dev_server -eq 1 ]; then
  if [ ! -x "$build/tools/dev-server/brevilox-dev-server" ]; then
    echo "run.sh: the stand-in server is not built: cmake --build $build --target brevilox-dev-server" >&2
    exit 1
  fi
  dev_dir=$(mktemp -d "${TMPDIR:-/tmp}/brevilox-dev.XXXXXX")
  mkdir -p "$dev_dir/config"
  setsid "$build/tools/dev-server/brevilox-dev-server" --port 0 --write-config "$dev_dir/server.json" \
    >"$dev_dir/dev-server.log" 2>&1 </dev/null &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "ready on" "$dev_dir/dev-server.log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "run.sh: the stand-in server did not start:" >&2
      cat "$dev_dir/dev-server.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "Stand-in server: $(grep -o 'http://[^ ]*' "$dev_dir/dev-server.log" | head -1) (process $server_pid)," \
    "log $dev_dir/dev-server.log"
  # The browser hands brevilox-auth: addresses to the handler of the user's own desktop settings.
  if command -v xdg-mime >/dev/null 2>&1; then
    xdg-mime default brevilox.desktop x-scheme-handler/brevilox-auth || true
  fi
  # Brevilox keeps its own settings in the throwaway folder; the desktop's settings (XDG_CONFIG_HOME,
  # where the user's chosen browser is recorded) stay the user's.
  export BREVILOX_CONFIG="$dev_dir/server.json" BREVILOX_SETTINGS_DIR="$dev_dir/config"
  # A small supervisor holds the program and stops the stand-in once it ends, however it ends.
  BREVILOX_STAND_IN_PID=$server_pid setsid bash -c \
    'status=0; "$@" || status=$?; kill "$BREVILOX_STAND_IN_PID" 2>/dev/null; exit $status' supervise "$build/src/brevilox" "$@" >"$launch_log" 2>&1 </dev/null &
  export -n BREVILOX_CONFIG BREVILOX_SETTINGS_DIR
else
  setsid "$build/src/brevilox" "$@" >"$launch_log" 2>&1 </dev/null &
fi
pid=$!

deadline=$((SECONDS + 15))
while [ $SECONDS -lt $deadline ]; do
  if grep -q "listening for second launches" "$launch_log"; then
    mv -f "$launch_log" "$log_dir/brevilox.log" # the program keeps writing to the moved file
    started=1
    echo "Brevilox is running (process $(pgrep -P "$pid" -x brevilox || echo "$pid")): its icon is in the tray; quit from the tray menu."
    echo "Log: $log_dir/brevilox.log"
    if [ $dev_server -eq 1 ]; then
      echo "Settings of this run: $dev_dir/config (throwaway). The stand-in server stops when Brevilox quits."
    fi
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    if [ $status -eq 0 ] && grep -q "handed over to the running instance" "$launch_log"; then
      rm -f "$launch_log"
      if [ $dev_server -eq 1 ] && [ $implicit -eq 0 ]; then
        echo "run.sh: Brevilox is already running; quit it from its tray menu, then run this again." >&2
        exit 1
      fi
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
