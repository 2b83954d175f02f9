#!/usr/bin/env bash
# Writes src/startup-order.txt: the program's own functions that run from process start until it
# rests in the tray, which the program's link puts side by side at the front of its code. Our code
# is mapped a page cluster around each page first run, so functions used at start spread over the
# whole code kept nearly all of it resident; together they keep about a third.
#
# Needs valgrind (callgrind). Run it inside the throwaway desktop, after building the program and TrayStartupBenchmark (which
# supplies the tray host and the settings of a start at rest), then rebuild:
#   bash scripts/desktop-session.sh bash scripts/startup-order.sh [build dir]
# A stale list costs memory at rest, never correctness: names the program no longer has are skipped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/src/brevilox"
work=$(mktemp -d "${TMPDIR:-/tmp}/brevilox-order-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The benchmark starts this in place of a program of ours; the profile is dumped at rest, before the
# benchmark stops the program (that dump, profile.<pid>.1, is the one read: what runs at exit is not
# wanted at the front).
cat >"$work/profiled" <<WRAPPER
#!/usr/bin/env bash
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile.%p" "$program" >"$work/valgrind.log" 2>&1 &
profiled=\$!
sleep 12
callgrind_control --dump "\$profiled" >/dev/null 2>&1
sleep 2
kill "\$profiled"
wait
WRAPPER
chmod +x "$work/profiled"
OTHER="$work/profiled" RUNS=1 "$build/benchmarks/TrayStartupBenchmark" >/dev/null
sleep 3
ls "$work"/profile.*.1 >/dev/null 2>&1 || { echo "no profile at rest: see $work/valgrind.log" >&2; trap - EXIT; exit 1; }

# Every function of the program's own object with a cost of its own (names as linked, unmangled
# ones such as "0x…" left out).
awk -v object="$program" '
  function name(kind, rest,   id, n) {
    id = rest; sub(/\).*/, "", id); sub(/^\(/, "", id)
    n = rest; if (sub(/^\([0-9]+\) /, "", n)) { names[kind, id] = n }
    return names[kind, id]
  }
  /^ob=/  { current = name("ob", substr($0, 4)) }
  /^cob=/ { name("ob", substr($0, 5)) }
  /^cfn=/ { name("fn", substr($0, 5)) }
  /^fn=/  { f = name("fn", substr($0, 4)); if (current == object && f !~ /^0x/ && f != "(below main)") print f }
' "$work"/profile.*.1 | LC_ALL=C sort -u >"$root/src/startup-order.txt"
echo "$(wc -l <"$root/src/startup-order.txt") functions in src/startup-order.txt"
