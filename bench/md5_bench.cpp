// MD5 throughput of a buffer in memory and of a file read as a stream, 64 MiB each, in bytes per second.
// docs/benchmarks.md compares the file case with the crypto library's command-line digest.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/crypto/md5.h"
#include "foundation/paths/util.h"

namespace {

constexpr std::size_t kSize = std::size_t{64} << 20;

const std::vector<std::uint8_t>& Data() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> bytes(kSize);
    std::mt19937_64 random(20240611);
    for (std::size_t i = 0; i < kSize; i += 8) {
      const std::uint64_t word = random();
      for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    return bytes;
  }();
  return data;
}

// The file to hash: ZR5_MD5_BENCH_FILE when set (so a script can hash the same file with other tools),
// else a temporary file of the 64 MiB buffer, removed at exit.
const std::string& File() {
  static const std::string path = [] {
    if (const char* given = std::getenv("ZR5_MD5_BENCH_FILE"); given && *given) return std::string(given);
    std::string file =
        (std::filesystem::temp_directory_path() / ("zr5-md5-bench-" + std::to_string(::getpid()))).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Data().data()), static_cast<std::streamsize>(Data().size()));
    std::atexit([] { std::filesystem::remove(File()); });
    return file;
  }();
  return path;
}

void BM_ComputeHash(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = Data();
  for (auto _ : state) benchmark::DoNotOptimize(Quillmore::MD5::ComputeHash(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ComputeHash)->Unit(benchmark::kMillisecond);

void BM_md5file(benchmark::State& state) {
  const std::string& file = File();
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
  for (auto _ : state) benchmark::DoNotOptimize(Brimwick::Util::md5file(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_md5file)->Unit(benchmark::kMillisecond);

}  // namespace
