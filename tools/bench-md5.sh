#!/usr/bin/env bash
# Hashes one 64 MiB file with zr5's MD5 (the md5file benchmark) and with the crypto library's own MD5 in
# the same process reading the same file (BM_OpensslMd5File), interleaved and pinned to one processor, and
# prints both medians in MB/s (10^6 bytes per second) and their ratio; the same for a buffer in memory
# (BM_ComputeHash beside BM_OpensslMd5Buffer). Usage: tools/bench-md5.sh [build-folder] [runs] [cpu]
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
csv="$(mktemp)"
trap 'rm -f "$file" "$csv"' EXIT
head -c $((64 << 20)) /dev/urandom >"$file"
bytes=$(stat -c %s "$file")

# The median bytes per second of each benchmark over `runs` interleaved repetitions, on this very file.
ZR5_MD5_BENCH_FILE="$file" taskset -c "$cpu" "$bench" --benchmark_repetitions="$runs" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$csv"
rate() { awk -F, -v n="\"$1_median\"" '$1 == n { print $6 / 1e6 }' "$csv"; }
zr5_file=$(rate BM_md5file) ssl_file=$(rate BM_OpensslMd5File)
zr5_buffer=$(rate BM_ComputeHash) ssl_buffer=$(rate BM_OpensslMd5Buffer)

printf 'file      %d bytes\n' "$bytes"
printf 'zr5       %8.1f MB/s  (Util::md5file, median of %d)\n' "$zr5_file" "$runs"
printf 'openssl   %8.1f MB/s  (EVP MD5 of the same file in this process, median of %d)\n' "$ssl_file" "$runs"
awk -v a="$zr5_file" -v b="$ssl_file" 'BEGIN { printf "ratio     %8.2f  (zr5 / openssl, file; aim: at least 0.95)\n", a / b }'
printf 'buffer    %8.1f MB/s beside %.1f MB/s  (MD5::ComputeHash beside EVP MD5 of 64 MiB in memory)\n' \
  "$zr5_buffer" "$ssl_buffer"
awk -v a="$zr5_buffer" -v b="$ssl_buffer" 'BEGIN { printf "ratio     %8.2f  (zr5 / openssl, buffer)\n", a / b }'
