// MD5 throughput of a buffer in memory and of a file read as a stream, 64 MiB each, in bytes per second,
// each beside the crypto library's own MD5 doing the same in this process: BM_OpensslMd5Buffer on the
// buffer, BM_OpensslMd5File reading the same file in 64 KiB blocks. tools/bench-md5.sh prints the ratio.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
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

// The crypto library's MD5 of the bytes `next(buffer, capacity)` hands over (their count; 0 at the end,
// below 0 on a failure).
template <typename Next>
bool OpensslMd5(Next next, unsigned char (&digest)[EVP_MAX_MD_SIZE]) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
  static thread_local std::vector<unsigned char> block(64 << 10);
  while (ok) {
    const long got = next(block.data(), block.size());
    if (got < 0) ok = false;
    if (got <= 0) break;
    ok = EVP_DigestUpdate(context, block.data(), static_cast<std::size_t>(got)) == 1;
  }
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
  EVP_MD_CTX_free(context);
  return ok;
}

void BM_OpensslMd5Buffer(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = Data();
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_OpensslMd5Buffer)->Unit(benchmark::kMillisecond);

void BM_OpensslMd5File(benchmark::State& state) {
  const std::string& file = File();
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    unsigned char digest[EVP_MAX_MD_SIZE];
    const bool ok =
        fd >= 0 && OpensslMd5([fd](unsigned char* p, std::size_t n) { return ::read(fd, p, n); }, digest);
    if (fd >= 0) ::close(fd);
    if (!ok) {
      state.SkipWithError("the file did not hash");
      return;
    }
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_OpensslMd5File)->Unit(benchmark::kMillisecond);

}  // namespace
