// First-run extraction of one archive: 10,000 files of 4 KiB, and 100 files of 400 KiB, unpacked by the
// archive job (streamed from the frame, every file digested and made durable in batches before it is
// renamed into place), beside its anchor, one `.tar.zst` of the same files unpacked by `tar` followed by
// one `sync -f` of the folder (BM_TarZstdThenSyncCommands), and beside `zstd -d` of the same files
// compressed one by one, which never flushes (BM_ZstdCommand), in one run. tools/bench-extract.sh prints
// the ratios of medians. Every repetition is a first run, on both
// sides: it writes into an empty folder, the previous run's files are removed and that removal is made
// durable before the clock starts. Replacing files that are durable already costs far more here (the
// device is told of every freed block as the old file goes) than replacing the anchor's, which never
// reached the device, so the same folder reused would compare different work. BM_DurableWritesAlone is
// the floor under the extraction: the same plain files made durable and put in place, nothing unwrapped.
//
//   build/bench/zr5_bench_extract_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The files go to the folder named by ZR5_BENCH_DIR, else to "zr5-bench-files" in the current folder: a
// disk, not a memory file system, is what the comparison is about.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "engine/platform/atomic_file.h"
#include "foundation/crypto/md5.h"
#include "resources/update/archive_records.h"
#include "resources/update/local_extract_executor.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

namespace fs = std::filesystem;
using zr5::bench::EmptyFolder;

fs::path Root() {
  return zr5::bench::FilesRoot() / "extract";
}

// Bundle-like content: runs of structured text with stretches of noise, compressing about 3:1.
std::string Content(std::mt19937_64& random, std::size_t size) {
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    const std::uint64_t word = random();
    if (word % 4 == 0) {
      for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>(random()));
    } else {
      bytes += "vertex " + std::to_string(word % 100000) + " uv " + std::to_string(word % 977) + "\n";
    }
  }
  bytes.resize(size);
  return bytes;
}

struct Corpus {
  fs::path root;
  std::string archive;
  fs::path tarball;  // the same files in one .tar.zst
  std::vector<std::string> names;
  std::vector<std::string> contents;
  std::vector<std::string> md5s;
  ~Corpus() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// One archive of `count` files of `size` bytes, and the same files as single frames for the command line.
const Corpus& Files(int count, std::size_t size) {
  static std::map<std::pair<int, std::size_t>, std::unique_ptr<Corpus>> corpora;
  auto& corpus = corpora[{count, size}];
  if (corpus) return *corpus;
  corpus = std::make_unique<Corpus>();
  corpus->root = Root() / (std::to_string(count) + "x" + std::to_string(size));
  fs::remove_all(corpus->root);
  fs::create_directories(corpus->root / "frames");
  fs::create_directories(corpus->root / "cli");
  fs::create_directories(corpus->root / "jobs");
  std::mt19937_64 random(20240611);
  std::vector<Brimwick::ArchiveRecord> records;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.bytes", i);
    const std::string content = Content(random, size);
    std::ofstream(corpus->root / "frames" / (std::string(name) + ".zst"), std::ios::binary)
        << zr5::test::ZstdCompress(content);
    records.push_back({name, std::vector<std::uint8_t>(content.begin(), content.end())});
    corpus->md5s.push_back(Quillmore::MD5::ComputeString(content));
    corpus->names.push_back(name);
    corpus->contents.push_back(content);
  }
  const std::vector<std::uint8_t> content = Brimwick::ArchiveRecords::Encode(records);
  corpus->archive = zr5::test::ZstdCompress(
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  // The tarball, from the same files written out once (its own sort keeps the archive's order).
  const fs::path source = corpus->root / "tar-source";
  fs::create_directories(source);
  for (std::size_t i = 0; i < corpus->names.size(); ++i)
    std::ofstream(source / corpus->names[i], std::ios::binary) << corpus->contents[i];
  corpus->tarball = corpus->root / "files.tar.zst";
  const std::string pack = "tar --zstd --sort=name -cf '" + corpus->tarball.string() + "' -C '" +
                           source.string() + "' . 2>/dev/null";
  if (std::system("command -v tar >/dev/null && command -v zstd >/dev/null") != 0 ||
      std::system(pack.c_str()) != 0)
    corpus->tarball.clear();
  fs::remove_all(source);
  EmptyFolder(corpus->root / "jobs");
  fs::create_directories(corpus->root / "plain");
  return *corpus;
}

void BM_ExtractArchive(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const Corpus& corpus = Files(count, size);
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(corpus.root / "jobs");
    // The archive's bytes are in memory before the job starts, as the packaged file's are; the anchor
    // reads its frames from the page cache.
    LocalExtractExecutor job;
    job.LocalPath = (corpus.root / "jobs").string() + "/";
    job.FileName = "bench.bin";
    job.FileBytes = zr5::test::Bytes(corpus.archive);
    bool failed = false;
    job.OnComplete = [&](const Brimwick::NotiData&) { failed = true; };
    state.ResumeTiming();
    job.ExecuteThreadedWork();
    if (failed || job.SubFileMD5Dic.size() != static_cast<std::size_t>(count) ||
        job.SubFileMD5Dic.begin()->second != corpus.md5s.front()) {
      state.SkipWithError("the archive did not extract");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExtractArchive)
    ->Args({10000, 4096})
    ->Args({100, 400 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The floor under the extraction on this device: the same files, already unwrapped and never digested,
// made durable and put in place the way the extraction does it (every "<name>.new" written, one sync,
// the renames, the folder flushed).
void BM_DurableWritesAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const Corpus& corpus = Files(count, size);
  const std::string folder = (corpus.root / "plain").string() + "/";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(corpus.root / "plain");
    state.ResumeTiming();
    engine::AtomicFileBatch batch;
    for (int i = 0; i < count; ++i) {
      const std::string& content = corpus.contents[static_cast<std::size_t>(i)];
      batch.Add(folder + corpus.names[static_cast<std::size_t>(i)],
                std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    }
    batch.Commit();
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DurableWritesAlone)
    ->Args({10000, 4096})
    ->Args({100, 400 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ZstdCommand(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const Corpus& corpus = Files(count, size);
  if (std::system("command -v zstd >/dev/null") != 0) {
    state.SkipWithError("zstd is missing (tools/install-deps.sh installs it)");
    return;
  }
  const std::string command = "cd '" + (corpus.root / "frames").string() +
                              "' && zstd -d -q -f --output-dir-flat '" + (corpus.root / "cli").string() +
                              "' -- f*.zst";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(corpus.root / "cli");
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("zstd failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZstdCommand)
    ->Args({10000, 4096})
    ->Args({100, 400 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The extraction's anchor: one `.tar.zst` of the same files unpacked by `tar` into an empty folder, then
// one `sync -f` of that folder, so that the files are on the device as the extraction's are.
void BM_TarZstdThenSyncCommands(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const Corpus& corpus = Files(count, size);
  if (corpus.tarball.empty()) {
    state.SkipWithError("tar with zstd is missing (tools/install-deps.sh installs them)");
    return;
  }
  const fs::path out = corpus.root / "tar";
  const std::string command = "tar --zstd -xf '" + corpus.tarball.string() + "' -C '" + out.string() +
                              "' && sync -f '" + out.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("tar failed");
      return;
    }
  }
  if (!fs::exists(out / corpus.names.back()) || fs::file_size(out / corpus.names.back()) != size)
    state.SkipWithError("tar did not unpack the files");
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TarZstdThenSyncCommands)
    ->Args({10000, 4096})
    ->Args({100, 400 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
