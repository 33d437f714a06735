#!/usr/bin/env bash
# Update unwrap + digest of 2,000 x 100 KiB through the worker jobs beside its anchor, `zstd -d` + `md5sum`
# and one `sync -f` of what they wrote, on disk (and beside the same commands without the sync, for
# comparison with earlier figures). Usage: tools/bench-update.sh [build-folder] [runs] [cpus]; files go to
# $ZR5_BENCH_DIR or ./zr5-bench-files.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}" runs="${2:-5}" cpus="${3:-2-5}"
BENCHMARK_ENABLE_RANDOM_INTERLEAVING=true tools/bench-ratio.sh "$build/bench/zr5_bench_update_bench" "$runs" "$cpus" \
  "BM_UnwrapJobsAndDigests/iterations:3/real_time BM_ZstdMd5sumThenSyncCommands/iterations:3/real_time 1.2" \
  "BM_UnwrapJobsAndDigests/iterations:3/real_time BM_ZstdThenMd5sumCommands/iterations:3/real_time no-flush"
