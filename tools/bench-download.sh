#!/usr/bin/env bash
# A 256 MiB download from a local server, on disk: the resuming download with the update's 2 KiB buffer and
# its observers beside `curl -o`; the update's whole file download (with its digest, computed while the
# bytes arrive) beside its anchor, `curl | tee FILE | md5sum` then `sync -f FILE`, and beside `curl -o`
# followed by `md5sum`, for comparison with earlier figures. The file download's peak_rss_growth_MiB
# counter is its memory (aim: under 32). Usage: tools/bench-download.sh [build-folder] [runs] [cpus]; files
# go to $ZR5_BENCH_DIR or ./zr5-bench-files.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}" runs="${2:-5}" cpus="${3:-2-5}"
tools/bench-ratio.sh "$build/bench/zr5_bench_download_bench" "$runs" "$cpus" \
  "BM_ResumingDownload/2048/real_time BM_CurlCommand/real_time 1.15" \
  "BM_ResumingDownloadFile/real_time BM_CurlTeeMd5sumThenSyncCommands/real_time 1.15" \
  "BM_ResumingDownloadFile/real_time BM_CurlThenMd5sumCommands/real_time series"
