#!/usr/bin/env bash
# Hashes one 64 MiB file with zr5's MD5 (the md5file benchmark) and with `openssl dgst -md5`, pinned to one
# processor, and prints both medians in MB/s (10^6 bytes per second) and their ratio. Usage:
# tools/bench-md5.sh [build-folder] [runs] [cpu]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
cpu="${3:-3}"
bench="$build/bench/zr5_bench_md5_bench"
if [ ! -x "$bench" ]; then
  echo "missing $bench: build first (cmake --build $build)" >&2
  exit 1
fi

file="$(mktemp "${TMPDIR:-/tmp}/zr5-md5-XXXXXX")"
trap 'rm -f "$file"' EXIT
head -c $((64 << 20)) /dev/urandom >"$file"
bytes=$(stat -c %s "$file")

# zr5: the benchmark's median bytes per second over `runs` repetitions, on this very file.
zr5=$(ZR5_MD5_BENCH_FILE="$file" taskset -c "$cpu" "$bench" --benchmark_filter='BM_md5file$' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"?$/ { print $6 / 1e6 }')

# openssl: the median of `runs` timed runs (process start included, as any command-line use pays it).
times=""
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  taskset -c "$cpu" openssl dgst -md5 "$file" >/dev/null
  end=$(date +%s.%N)
  times="$times $(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')"
done
median=$(echo "$times" | tr ' ' '\n' | grep . | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
openssl_rate=$(awk -v n="$bytes" -v t="$median" 'BEGIN { print n / t / 1e6 }')

printf 'file      %d bytes\n' "$bytes"
printf 'zr5       %8.1f MB/s  (Util::md5file, median of %d)\n' "$zr5" "$runs"
printf 'openssl   %8.1f MB/s  (openssl dgst -md5, median of %d)\n' "$openssl_rate" "$runs"
awk -v a="$zr5" -v b="$openssl_rate" 'BEGIN { printf "ratio     %8.2f  (zr5 / openssl; aim: at least 0.95)\n", a / b }'
