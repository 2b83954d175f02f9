#!/bin/sh
# Fails when the start-up order list names too few functions the program still has (renamed or
# removed code): the link skips such names silently, and the memory at rest grows back.
# usage: CheckStartupOrder.sh <program> <startup-order.txt>
set -eu
listed=$(wc -l <"$2")
present=$(nm --defined-only "$1" | awk '{print $NF}' | LC_ALL=C sort -u | LC_ALL=C comm -12 - "$2" | wc -l)
echo "$present of $listed listed functions are in the program"
if [ $((present * 10)) -lt $((listed * 9)) ]; then
  echo "the list is stale: run scripts/startup-order.sh in the desktop session and rebuild" >&2
  exit 1
fi
