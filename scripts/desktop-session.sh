#!/usr/bin/env bash
# Runs a command inside a throwaway desktop: Xvfb, a private D-Bus session, gnome-keyring unlocked
# with a throwaway password, the AT-SPI bus switched on, and openbox as window manager. Everything
# it starts is stopped again when the command ends, also on failure. State lives in a temporary
# folder (HOME and XDG folders), so the user's own keyring and settings are never touched.
#
#   scripts/desktop-session.sh <command> [args...]
set -euo pipefail

log() { echo "desktop-session: $*" >&2; }

wait_for() { # wait_for <seconds> <command...>: polls until the command succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then return 1; fi
    sleep 0.05
  done
}

if [ "${1:-}" != "--inner" ]; then
  [ $# -gt 0 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }
  state=$(mktemp -d "${TMPDIR:-/tmp}/brevilox-desktop-XXXXXX")
  # The runtime folder in memory, as a login session's /run/user/<uid> is: what lives there
  # (sockets, lock files) is never written to a disk, so a lock's sync costs nothing.
  runtime=$(mktemp -d /dev/shm/brevilox-runtime-XXXXXX 2>/dev/null) || runtime="$state/runtime"
  pids=()
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$state" "$runtime"
  }
  trap cleanup EXIT INT TERM

  mkdir -p "$state/home" "$state/config" "$state/data" "$state/cache" "$runtime"
  chmod 700 "$runtime"
  export HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data"
  export XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$runtime"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM || true

  # Xvfb picks a free display itself and reports it on the given descriptor.
  exec 3> "$state/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$state/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for 10 test -s "$state/display" || { log "Xvfb did not start"; cat "$state/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$state/display")"
  wait_for 10 xdpyinfo || { log "display $DISPLAY does not answer"; exit 1; }

  set +e
  dbus-run-session -- bash "$0" --inner "$@"
  status=$?
  set -e
  exit $status
fi

# --- inside the private D-Bus session ---
shift
inner_pids=()
inner_cleanup() {
  for pid in "${inner_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap inner_cleanup EXIT INT TERM

bus_has() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# The keyring: a fresh login keyring, created and unlocked with a throwaway password.
printf '%s' "brevilox-throwaway-$RANDOM$RANDOM" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
inner_pids+=($!)
wait_for 10 bus_has org.freedesktop.secrets || { log "the keyring did not appear on the bus"; exit 1; }

# The accessibility bus, switched on so that Qt applications register too.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || launcher=/usr/lib/at-spi2-core/at-spi-bus-launcher
"$launcher" --launch-immediately >/dev/null 2>&1 &
inner_pids+=($!)
wait_for 10 bus_has org.a11y.Bus || { log "the AT-SPI bus did not start"; exit 1; }
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

# A window manager, for focus and the EWMH hints (_NET_ACTIVE_WINDOW and friends).
openbox --sm-disable >/dev/null 2>&1 &
inner_pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || { log "openbox did not start"; exit 1; }

set +e
"$@"
status=$?
set -e
exit $status
