#!/usr/bin/env bash
# Starts the built Brevilox in this desktop session, detached from the terminal, its output in
# ~/.local/state/brevilox/brevilox.log. When Brevilox already runs for this user, it only hands the
# request to the running one (which shows its window) and starts nothing else. scripts/run.sh builds
# first, then runs this.
#   scripts/launch.sh [brevilox-auth:address]
#   scripts/launch.sh --dev-server
# When no configuration names a backend (none of /etc/brevilox/config.json,
# $XDG_CONFIG_HOME/brevilox/config.json or BREVILOX_SETTINGS_DIR's config.json, nor the file named
# by BREVILOX_CONFIG), or with --dev-server, it also starts the stand-in server (tools/dev-server:
# backend, identity service and both sign-in providers on 127.0.0.1) and runs Brevilox against it,
# with the settings of stand-in runs in a folder of their own (~/.local/state/brevilox/stand-in,
# kept from one stand-in run to the next); the stand-in ends when Brevilox ends.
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
  fi
fi

state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/brevilox"
log_dir="$state_dir"
mkdir -p "$log_dir"
# One launch at a time: a second one waits until the first has Brevilox up, then finds it running.
# The lock's descriptor is closed in everything started from here (9>&-), so it ends with this script.
exec 9>"$state_dir/launch.lock"
flock 9

# The running instance of this user, as the program finds it: the holder of the lock in its
# per-session folder (the first line of a Qt lock file is its holder's process id).
running_instance() {
  local runtime="${XDG_RUNTIME_DIR:-}"
  case "$runtime" in
    /*) ;;
    *)
      runtime="/run/user/$(id -u)"
      [ -d "$runtime" ] && [ -O "$runtime" ] || return 1
      ;;
  esac
  local pid
  pid=$(head -n 1 "$runtime/brevilox/instance.lock" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = brevilox ] && echo "$pid"
}

# Each launch writes its own file first: a second launch must not cut the running one's log.
launch_log=$(mktemp "$log_dir/launch.XXXXXX")

# Waits for the launch `$1` to come up as the running instance (outcome "up"), to hand its request
# over ("handed"), or to fail ("failed", its output printed). Not in a subshell: it reaps the launch.
outcome=""
await_launch() {
  local pid=$1 deadline=$((SECONDS + 15)) status
  while [ $SECONDS -lt $deadline ]; do
    if grep -q "listening for second launches" "$launch_log"; then
      outcome=up
      return
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      if [ $status -eq 0 ] && grep -q "handed over to the running instance" "$launch_log"; then
        outcome=handed
        return
      fi
      echo "run.sh: Brevilox ended with status $status:" >&2
      cat "$launch_log" >&2
      outcome=failed
      return
    fi
    sleep 0.1
  done
  echo "run.sh: Brevilox (process $pid) has not come up within 15 s; its output so far:" >&2
  cat "$launch_log" >&2
  outcome=failed
}

# Says that the launch reached the running instance `$1` (when known), and ends.
handed_over() {
  rm -f "$launch_log"
  # Asked for the stand-in, and the running one is not a stand-in run (their settings tell).
  if [ $dev_server -eq 1 ] && [ $implicit -eq 0 ] \
    && ! { [ -n "${1:-}" ] && tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null \
      | grep -qxF "BREVILOX_SETTINGS_DIR=$state_dir/stand-in/config"; }; then
    echo "run.sh: Brevilox is already running (it shows its window now) with the backend it was started with;" \
      "to run it against the stand-in server, quit it first, then run this again." >&2
    exit 1
  fi
  echo "Brevilox was already running: it shows its window now."
  exit 0
}

# Brevilox already running: hand the request to it, before anything else is started.
if running=$(running_instance); then
  setsid "$build/src/brevilox" "$@" >"$launch_log" 2>&1 </dev/null 9>&- &
  pid=$!
  await_launch "$pid"
  case $outcome in
    handed) handed_over "$running" ;;
    # The running one quit in between, and this launch took its place without what this script
    # gives a first launch: it goes again, and the launch below starts properly.
    up)
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      : >"$launch_log"
      ;;
    *)
      rm -f "$launch_log"
      exit 1
      ;;
  esac
  echo "Brevilox (process $running) ended meanwhile: starting it again."
fi

if [ $implicit -eq 1 ]; then
  echo "No backend configured: using the local stand-in server; answers are fixed transformations — see README to point it at a backend"
fi

if [ $dev_server -eq 1 ]; then
  if [ ! -x "$build/tools/dev-server/brevilox-dev-server" ]; then
    echo "run.sh: the stand-in server is not built: cmake --build $build --target brevilox-dev-server" >&2
    exit 1
  fi
  # One folder for every stand-in run of this user: its settings are kept from one run to the next.
  dev_dir="$state_dir/stand-in"
  mkdir -p "$dev_dir/config"
  rm -f "$dev_dir/server.json"
  setsid "$build/tools/dev-server/brevilox-dev-server" --port 0 --write-config "$dev_dir/server.json" \
    >"$dev_dir/dev-server.log" 2>&1 </dev/null 9>&- &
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
  # Brevilox keeps its own settings in the stand-in's folder; the desktop's settings (XDG_CONFIG_HOME,
  # where the user's chosen browser is recorded) stay the user's.
  export BREVILOX_CONFIG="$dev_dir/server.json" BREVILOX_SETTINGS_DIR="$dev_dir/config"
  # A small supervisor holds the program and stops the stand-in once it ends, however it ends.
  BREVILOX_STAND_IN_PID=$server_pid setsid bash -c \
    'status=0; "$@" || status=$?; kill "$BREVILOX_STAND_IN_PID" 2>/dev/null; exit $status' supervise "$build/src/brevilox" "$@" >"$launch_log" 2>&1 </dev/null 9>&- &
  export -n BREVILOX_CONFIG BREVILOX_SETTINGS_DIR
else
  setsid "$build/src/brevilox" "$@" >"$launch_log" 2>&1 </dev/null 9>&- &
fi
pid=$!

await_launch "$pid"
case $outcome in
  handed) handed_over ;; # started by someone else in between
  failed)
    rm -f "$launch_log"
    exit 1
    ;;
esac
mv -f "$launch_log" "$log_dir/brevilox.log" # the program keeps writing to the moved file
launch_log="$log_dir/brevilox.log"
started=1
program=$(pgrep -P "$pid" -x brevilox || echo "$pid")
# The program says, right after it is up, whether a tray took its icon.
for _ in $(seq 150); do
  grep -q "Tray icon shown\|No tray on this desktop" "$launch_log" && break
  sleep 0.1
done
if grep -q "Tray icon shown" "$launch_log"; then
  echo "Brevilox is running (process $program): its icon is in the tray; quit from the tray menu."
elif grep -q "No tray on this desktop" "$launch_log"; then
  echo "Brevilox is running (process $program), but this desktop shows no tray for its icon:" \
    "run scripts/launch.sh again to open its window; \`kill $program\` quits it."
else
  echo "Brevilox is running (process $program); run scripts/launch.sh again to open its window."
fi
echo "Log: $log_dir/brevilox.log"
if [ $dev_server -eq 1 ]; then
  echo "Settings of stand-in runs: $dev_dir/config (kept for the next one; remove it to start afresh)." \
    "The stand-in server stops when Brevilox quits."
fi
exit 0
