// An archive that repeats one name: 10,000 records of "same.txt" (a frame of under 100 bytes), extracted
// by the archive job, beside an archive of that name once. Each later copy replaces the earlier one while
// it waits in the batch, so the repeats cost their unwrapping and digests, not a durable store each: the
// two should stay within a few milliseconds of each other.
//
//   build/bench/zr5_bench_extract_repeats_bench --benchmark_repetitions=5
//
// The files go to the folder named by ZR5_BENCH_DIR, else to "zr5-bench-files" in the current folder.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "resources/update/archive_records.h"
#include "resources/update/local_extract_executor.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

namespace fs = std::filesystem;
using zr5::bench::EmptyFolder;

fs::path Folder() {
  return zr5::bench::FilesRoot() / "extract-repeats";
}

void BM_ExtractOneNameRepeated(benchmark::State& state) {
  const auto repeats = static_cast<int>(state.range(0));
  std::vector<Brimwick::ArchiveRecord> records;
  for (int i = 0; i < repeats; ++i)
    records.push_back({"same.txt", {static_cast<std::uint8_t>('0' + i % 10)}});
  const std::vector<std::uint8_t> content = Brimwick::ArchiveRecords::Encode(records);
  const std::string archive = zr5::test::ZstdCompress(
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), 19);
  const fs::path folder = Folder();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(folder);
    LocalExtractExecutor job;
    job.LocalPath = folder.string() + "/";
    job.FileName = "repeats.bin";
    job.FileBytes = zr5::test::Bytes(archive);
    bool failed = false;
    job.OnComplete = [&](const Brimwick::NotiData&) { failed = true; };
    state.ResumeTiming();
    job.ExecuteThreadedWork();
    if (failed || job.SubFileMD5Dic.size() != 1) {
      state.SkipWithError("the archive did not extract");
      break;
    }
  }
  state.counters["archive_bytes"] = static_cast<double>(archive.size());
  state.SetItemsProcessed(state.iterations() * repeats);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_ExtractOneNameRepeated)
    ->Arg(1)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
