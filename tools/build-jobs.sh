#!/bin/sh
# The number of parallel build jobs this machine can hold: one per core, no more than the available
# memory allows at about 1.5 GiB per job, and at least one.
cores=$(nproc 2>/dev/null || echo 1)
available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null)
jobs=$cores
if [ -n "$available" ]; then
  by_memory=$((available / 1572864))  # kB per 1.5 GiB
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
