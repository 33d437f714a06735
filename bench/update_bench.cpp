// Unwrapping and verifying 2,000 compressed files of 100 KiB (200 MiB unwrapped): through the thread
// manager's unwrap jobs on the shared two-worker pool, as the background pack download hands them over
// (with the listed digest), and with `zstd -d` followed by `md5sum` over the same frames, in one run; the
// anchor BM_ZstdMd5sumThenSyncCommands flushes what it wrote with one `sync -f`, as the jobs make theirs
// durable.
//
//   build/bench/zr5_bench_update_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Both report `bytes_per_second` of unwrapped data. The files go to the folder named by ZR5_BENCH_DIR, else
// to "zr5-bench-files" in the current folder: a disk, where the jobs make their files durable in groups
// before renaming them, while the command-line tools never flush. The command line runs one process per
// tool over all files (start-up included) on one core; the jobs use the pool's two workers, each streaming
// its frame into "<file>.new" while digesting it. tools/bench-update.sh prints the ratio of medians.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "core/constants.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/crypto/md5.h"
#include "resources/update/thread_manager.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 100 << 10;

struct Corpus {
  // The files take some 270 MiB: gone when the program ends.
  ~Corpus() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::string> md5s;
};

std::filesystem::path Root() {
  return zr5::bench::FilesRoot();
}

// Bundle-like content: runs of structured text with stretches of noise, compressing about 3:1.
std::string Content(std::mt19937_64& random) {
  std::string bytes;
  bytes.reserve(kFileSize);
  while (bytes.size() < kFileSize) {
    const std::uint64_t word = random();
    if (word % 4 == 0) {
      for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>(random()));
    } else {
      bytes += "vertex " + std::to_string(word % 100000) + " uv " + std::to_string(word % 977) + "\n";
    }
  }
  bytes.resize(kFileSize);
  return bytes;
}

const Corpus& Files() {
  static const Corpus corpus = [] {
    Corpus c;
    c.root = Root() / "zr5-update-bench";
    std::filesystem::remove_all(c.root);
    std::filesystem::create_directories(c.root / "frames");
    std::filesystem::create_directories(c.root / "jobs" / "pack");
    std::filesystem::create_directories(c.root / "cli");
    std::mt19937_64 random(20240611);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%04d.ab", i);
      const std::string content = Content(random);
      const std::string frame = zr5::test::ZstdCompress(content);
      std::ofstream(c.root / "frames" / (std::string(name) + ".zst"), std::ios::binary) << frame;
      c.names.emplace_back(name);
      c.frames.push_back(zr5::test::Bytes(frame));
      c.md5s.push_back(Quillmore::MD5::ComputeString(content));
    }
    return c;
  }();
  return corpus;
}

void BM_UnwrapJobsAndDigests(benchmark::State& state) {
  const Corpus& corpus = Files();
  const std::string dataPath = (corpus.root / "jobs").string() + "/";
  std::mutex mutex;
  std::condition_variable finished;
  int done = 0;
  std::atomic<int> verified{0};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Brimwick::ThreadEvent> events(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      events[i].Key = Brimwick::NotiConst::DOWNLOAD_EXTRACT;
      events[i].evParams = {dataPath, "pack/" + corpus.names[i], corpus.frames[i], corpus.md5s[i]};
      events[i].func = [&, i](const Brimwick::NotiData& notice) {
        // As the pack download does: the job digested the content as it unwrapped it.
        if (notice.evName == Brimwick::NotiConst::DOWNLOAD_EXTRACT && notice.md5 == corpus.md5s[i])
          ++verified;
        std::lock_guard lock(mutex);
        if (++done == kFiles) finished.notify_all();
      };
    }
    done = 0;
    verified = 0;
    state.ResumeTiming();

    for (auto& ev : events) Brimwick::ThreadManager::AddEvent(std::move(ev));
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done == kFiles; });
  }
  if (verified != kFiles) state.SkipWithError("files did not verify");
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_UnwrapJobsAndDigests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Unwraps every frame into `outName` with the zstd command and digests the results with md5sum into
// `sumsName`, then `sync -f` of the folder when `sync` is set; checks every digest after the runs.
void RunZstdMd5sumCommands(benchmark::State& state, const std::string& outName, const std::string& sumsName,
                           bool sync) {
  const Corpus& corpus = Files();
  if (std::system("command -v zstd >/dev/null && command -v md5sum >/dev/null") != 0) {
    state.SkipWithError("zstd or md5sum is missing (tools/install-deps.sh installs them)");
    return;
  }
  const std::string frames = (corpus.root / "frames").string();
  const std::string out = (corpus.root / outName).string();
  std::filesystem::create_directories(out);
  std::string command = "cd '" + frames + "' && zstd -d -q -f --output-dir-flat '" + out +
                        "' -- f*.ab.zst && cd '" + out + "' && md5sum -- f*.ab > ../" + sumsName;
  if (sync) command += " && sync -f '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the commands failed");
      return;
    }
  }
  std::ifstream sums(corpus.root / sumsName);
  std::string sum, name;
  int verified = 0;
  for (int i = 0; sums >> sum >> name; ++i) verified += i < kFiles && sum == corpus.md5s[i];
  if (verified != kFiles) state.SkipWithError("files did not verify");
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_ZstdThenMd5sumCommands(benchmark::State& state) {
  RunZstdMd5sumCommands(state, "cli", "sums.txt", false);
}
BENCHMARK(BM_ZstdThenMd5sumCommands)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same commands, then one `sync -f` of the folder they wrote: the unwrap jobs' anchor, since the jobs
// make the files they replace durable.
void BM_ZstdMd5sumThenSyncCommands(benchmark::State& state) {
  RunZstdMd5sumCommands(state, "cli-sync", "sums-sync.txt", true);
}
BENCHMARK(BM_ZstdMd5sumThenSyncCommands)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
