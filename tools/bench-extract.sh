#!/usr/bin/env bash
# First-run extraction (10,000 x 4 KiB and 100 x 400 KiB, crash-safe) beside its anchor, one `.tar.zst` of
# the same files unpacked by `tar` and then one `sync -f`, on disk; also beside `zstd -d` of the same files
# one by one (no flush), for comparison with earlier figures. Usage: tools/bench-extract.sh [build-folder]
# [runs] [cpus]; files go to $ZR5_BENCH_DIR or ./zr5-bench-files (never a memory file system for this
# comparison). The "floor" lines are the same files made durable alone, with nothing unwrapped or
# digested: what the device costs beside the anchor.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}" runs="${2:-5}" cpus="${3:-2-5}"
BENCHMARK_ENABLE_RANDOM_INTERLEAVING=true tools/bench-ratio.sh "$build/bench/zr5_bench_extract_bench" "$runs" "$cpus" \
  "BM_ExtractArchive/10000/4096/iterations:1/real_time BM_TarZstdThenSyncCommands/10000/4096/iterations:1/real_time 2.0" \
  "BM_ExtractArchive/100/409600/iterations:1/real_time BM_TarZstdThenSyncCommands/100/409600/iterations:1/real_time 2.0" \
  "BM_DurableWritesAlone/10000/4096/iterations:1/real_time BM_TarZstdThenSyncCommands/10000/4096/iterations:1/real_time floor" \
  "BM_DurableWritesAlone/100/409600/iterations:1/real_time BM_TarZstdThenSyncCommands/100/409600/iterations:1/real_time floor" \
  "BM_ExtractArchive/10000/4096/iterations:1/real_time BM_ZstdCommand/10000/4096/iterations:1/real_time no-flush" \
  "BM_ExtractArchive/100/409600/iterations:1/real_time BM_ZstdCommand/100/409600/iterations:1/real_time no-flush"
