#!/usr/bin/env bash
# Hashes one 64 MiB file with zr5's MD5 (the md5file benchmark) and with `openssl dgst -md5`, and prints
# both throughputs in MB/s (10^6 bytes per second). Usage: tools/bench-md5.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
bench="$build/bench/zr5_bench_md5_bench"
if [ ! -x "$bench" ]; then
  echo "missing $bench: build first (cmake --build $build)" >&2
  exit 1
fi

file="$(mktemp "${TMPDIR:-/tmp}/zr5-md5-XXXXXX")"
trap 'rm -f "$file"' EXIT
head -c $((64 << 20)) /dev/urandom >"$file"
bytes=$(stat -c %s "$file")

# zr5: the benchmark's mean bytes per second over `runs` repetitions, on this very file.
zr5=$(ZR5_MD5_BENCH_FILE="$file" "$bench" --benchmark_filter='BM_md5file$' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_mean"?$/ { print $6 / 1e6 }')

# openssl: the best of `runs` timed runs (process start included, as any command-line use pays it).
best=""
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  openssl dgst -md5 "$file" >/dev/null
  end=$(date +%s.%N)
  best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
done
openssl_rate=$(awk -v n="$bytes" -v t="$best" 'BEGIN { print n / t / 1e6 }')

printf 'file      %d bytes\n' "$bytes"
printf 'zr5       %8.1f MB/s  (Util::md5file, mean of %d)\n' "$zr5" "$runs"
printf 'openssl   %8.1f MB/s  (openssl dgst -md5, best of %d)\n' "$openssl_rate" "$runs"
awk -v a="$zr5" -v b="$openssl_rate" 'BEGIN { printf "ratio     %8.2f  (zr5 / openssl; aim: at least 0.90)\n", a / b }'
