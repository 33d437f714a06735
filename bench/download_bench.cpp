// Download of a 256 MiB file from a server on 127.0.0.1: through the resuming download with the observers
// the update attaches (file saver, progress and speed monitors, in one group), through the update's whole
// file download (the same, plus the length query and the digest computed as the bytes arrive), and with
// `curl -o` from the same server, in one run. docs/benchmarks.md says how to read them;
// tools/bench-download.sh prints the ratios of medians. The files go to the folder named by ZR5_BENCH_DIR,
// else to "zr5-bench-files" in the current folder.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include "bench/bench_files.h"
#include "engine/core/engine.h"
#include "engine/thread/work_item_pool.h"
#include "resources/download/builder/simple_download_builder.h"
#include "resources/download/observer/download_observer_group.h"
#include "resources/download/observer/download_progress_monitor.h"
#include "resources/download/observer/download_speed_monitor.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "resources/download/transfer/resuming_download.h"
#include "resources/download/utils/download_checker.h"
#include "resources/download/utils/simple_web_request_builder.h"
#include "resources/update/resuming_download_file.h"
#include "support/http_test_server.h"

namespace {

using namespace Vellor::Downloader::Business;

constexpr std::size_t kSize = std::size_t{256} << 20;

const std::string& Content() {
  static const std::string content = [] {
    std::string bytes(kSize, '\0');
    std::mt19937_64 random(20240611);
    for (std::size_t i = 0; i < kSize; i += 8) {
      const std::uint64_t word = random();
      for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<char>(word >> (8 * k));
    }
    return bytes;
  }();
  return content;
}

zr5::test::HttpTestServer& Server() {
  Content();  // made before any download is timed
  static zr5::test::HttpTestServer server(
      [](zr5::test::HttpExchange& x) { zr5::test::ServeContent(x, Content()); });
  return server;
}

std::filesystem::path Target(const char* name) {
  const std::filesystem::path root = zr5::bench::FilesRoot();
  std::filesystem::create_directories(root);
  return root / name;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
std::int64_t StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key) + 1));
  }
  return 0;
}

// Processor time used so far by this process and by the commands it waited for, in ms. The downloads'
// `cpu_ms` counter (the server's share included, as it is in curl's) says little about a loaded machine's
// wall time but stays put when other work slows the run down.
double CpuMs() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    ::getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime}) total += t.tv_sec * 1e3 + t.tv_usec / 1e3;
  }
  return total;
}

// One resuming download with the update's settings (3 s heartbeat, 5 s retry delay, 8 retries) and the
// given read buffer, into a fresh file.
void BM_ResumingDownload(benchmark::State& state) {
  const auto bufferSize = static_cast<std::int32_t>(state.range(0));
  const std::string url = Server().Url("/file.bin");
  const std::filesystem::path file = Target("zr5-download-bench.tmp");
  auto inner = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(
      std::make_shared<Utils::SimpleWebRequestBuilder>(), std::make_shared<Utils::DownloadChecker>());
  const double cpuBefore = CpuMs();
  for (auto _ : state) {
    std::filesystem::remove(file);
    auto download =
        std::make_shared<Download::ResumingDownload>(url, bufferSize, 0, std::nullopt, 3000, 5000, 8, inner);
    auto speed = std::make_shared<Observer::DownloadSpeedMonitor>(128);
    auto progress = std::make_shared<Observer::DownloadProgressMonitor>();
    auto saver = std::make_shared<Observer::DownloadToFileSaver>(file.string(), nullptr);
    auto observers = std::make_shared<Observer::DownloadObserverGroup>(
        std::vector<std::shared_ptr<Observer::AbstractDownloadObserver>>{speed, progress, saver});
    observers->Attach(download);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, ok = false;
    auto end = [&](bool success) {
      std::lock_guard lock(mutex);
      done = true;
      ok = success;
      ended.notify_all();
    };
    download->DownloadCompleted().Subscribe([&](const auto&) { end(true); });
    download->DownloadCancelled().Subscribe([&](const auto&) { end(false); });
    download->Start();
    {
      std::unique_lock lock(mutex);
      ended.wait(lock, [&] { return done; });
    }
    saver->Dispose();
    if (!ok || std::filesystem::file_size(file) != kSize ||
        progress->GetCurrentProgressPercentage(download.get()) != 1.0f) {
      state.SkipWithError("the download did not complete");
      break;
    }
    download->Dispose();
    // The watchdog ends at once on the stop; wait for it so iterations do not overlap.
    engine::WorkItemPool::Shared()->WaitForIdle(std::chrono::seconds(10));
  }
  std::filesystem::remove(file);
  state.counters["cpu_ms"] =
      benchmark::Counter((CpuMs() - cpuBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_ResumingDownload)->Arg(2048)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// The update's file download with the Part's settings: the length query, the resuming download with its
// three observers and the digest as the bytes arrive, handed over on the main thread as a complete file.
// `peak_rss_growth_MiB` is how far the resident memory rose above what it was before the download (the
// server's copy of the file is resident already).
void BM_ResumingDownloadFile(benchmark::State& state) {
  const std::string url = Server().Url("/file.bin");
  const std::filesystem::path file = Target("zr5-download-file-bench");
  double growth = 0;
  const double cpuBefore = CpuMs();
  for (auto _ : state) {
    std::filesystem::remove(file.string() + ".tmp");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::int64_t before = StatusKb("VmRSS:");
    auto download = std::make_shared<Dravon::ResumingDownloadFile>(url, file.string());
    bool done = false;
    std::string md5;
    download->onCompleted = [&](const Dravon::CompletedFile* f) {
      done = true;
      if (f && f->length == static_cast<std::int64_t>(kSize)) md5 = f->md5;
    };
    download->onCancelled = [&](std::exception_ptr) { done = true; };
    download->StartDownload();
    while (!done) engine::Engine::Get().Step(0.001f);
    growth = std::max(growth, static_cast<double>(StatusKb("VmHWM:") - before) / 1024.0);
    if (md5.size() != 32) {
      state.SkipWithError("the download did not complete");
      break;
    }
    download.reset();
    engine::WorkItemPool::Shared()->WaitForIdle(std::chrono::seconds(10));
  }
  std::filesystem::remove(file.string() + ".tmp");
  state.counters["peak_rss_growth_MiB"] = growth;
  state.counters["cpu_ms"] =
      benchmark::Counter((CpuMs() - cpuBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_ResumingDownloadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file with the command-line client (process start included).
void BM_CurlCommand(benchmark::State& state) {
  const std::filesystem::path file = Target("zr5-download-bench-curl.tmp");
  const std::string command = "curl -s -o '" + file.string() + "' '" + Server().Url("/file.bin") + "'";
  const double cpuBefore = CpuMs();
  for (auto _ : state) {
    std::filesystem::remove(file);
    if (std::system(command.c_str()) != 0 || std::filesystem::file_size(file) != kSize) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  std::filesystem::remove(file);
  state.counters["cpu_ms"] =
      benchmark::Counter((CpuMs() - cpuBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file with the command-line client, then its digest with `md5sum`: the anchor of the update's
// file download, which hands over the file with its digest.
void BM_CurlThenMd5sumCommands(benchmark::State& state) {
  const std::filesystem::path file = Target("zr5-download-bench-curl-md5.tmp");
  const std::string command = "curl -s -o '" + file.string() + "' '" + Server().Url("/file.bin") +
                              "' && md5sum '" + file.string() + "' >/dev/null";
  const double cpuBefore = CpuMs();
  for (auto _ : state) {
    std::filesystem::remove(file);
    if (std::system(command.c_str()) != 0 || std::filesystem::file_size(file) != kSize) {
      state.SkipWithError("curl or md5sum failed");
      break;
    }
  }
  std::filesystem::remove(file);
  state.counters["cpu_ms"] =
      benchmark::Counter((CpuMs() - cpuBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_CurlThenMd5sumCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file download's anchor: the client's output streamed into the file and into `md5sum` at once, as
// the download digests the bytes while they arrive, then one `sync -f` of the file.
void BM_CurlTeeMd5sumThenSyncCommands(benchmark::State& state) {
  const std::filesystem::path file = Target("zr5-download-bench-curl-tee.tmp");
  const std::string command = "set -o pipefail; curl -s '" + Server().Url("/file.bin") + "' | tee '" +
                              file.string() + "' | md5sum >/dev/null && sync -f '" + file.string() + "'";
  const std::string shell = "bash -c \"" + command + "\"";
  const double cpuBefore = CpuMs();
  for (auto _ : state) {
    std::filesystem::remove(file);
    if (std::system(shell.c_str()) != 0 || std::filesystem::file_size(file) != kSize) {
      state.SkipWithError("curl, tee, md5sum or sync failed");
      break;
    }
  }
  std::filesystem::remove(file);
  state.counters["cpu_ms"] =
      benchmark::Counter((CpuMs() - cpuBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_CurlTeeMd5sumThenSyncCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
