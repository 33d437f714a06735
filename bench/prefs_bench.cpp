// The digest records at start-up: loading custom_prefs.json of 0, 1,000 and 10,000 records (as the game
// manager does once per start) and the save that follows with nothing changed, on disk.
//
//   build/bench/zr5_bench_prefs_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The file goes to the folder named by ZR5_BENCH_DIR, else to "zr5-bench-files" in the current folder. The
// whole start, the process and its frames included, is measured by tools/bench-startup.sh.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "engine/platform/device.h"
#include "resources/update/custom_prefs.h"

namespace {

std::filesystem::path Root() {
  return zr5::bench::FilesRoot();
}

// A data folder whose records file holds `count` digest records, as extraction writes them.
struct Records {
  explicit Records(int count) : persistent(Root() / "prefs" / std::to_string(count)) {
    std::filesystem::create_directories(persistent / "zr5");
    // In key order, as the store writes them.
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i)
      records.push_back(fmt::format(R"("files/f{:02}/file{:05}.bytes_md5":"{:032x}")", i % 100, i,
                                    static_cast<unsigned>(i) * 2654435761u));
    std::sort(records.begin(), records.end());
    std::string text = "{";
    for (const std::string& record : records) text += (text.size() > 1 ? "," : "") + record;
    text += "}";
    std::ofstream(persistent / "zr5" / "custom_prefs.json", std::ios::binary) << text;
    engine::DeviceFacts facts = engine::Device::Facts();
    facts.persistentDataPath = persistent.string();
    engine::Device::Set(facts);
  }
  ~Records() {
    CustomPrefs::Unload();
    std::error_code ec;
    std::filesystem::remove_all(persistent, ec);
  }
  std::filesystem::path persistent;
};

void BM_CustomPrefsInitAndUnchangedSave(benchmark::State& state) {
  const Records records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CustomPrefs::Unload();
    CustomPrefs::Init();
    CustomPrefs::Save();
    benchmark::DoNotOptimize(CustomPrefs::GetString("files/f00/file00000.bytes_md5"));
  }
}
BENCHMARK(BM_CustomPrefsInitAndUnchangedSave)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
