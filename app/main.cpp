// zr5: boots the client headless from a package folder and a data folder and steps its frames.
//
//   zr5 [--package DIR] [--data DIR] [--frames N [--startup-timeout SECONDS]]
//
// --package          the application package folder (default: the current folder)
// --data             the device's persistent data path; zr5 keeps its data folder in DIR/zr5/
//                    (default: $XDG_DATA_HOME/zr5 or ~/.local/share/zr5)
// --frames           a headless run: frames of 1/30 s each until start-up has run the scripts' Main, then
//                    N more as fast as possible, then exit. Exit status 1 when start-up ends the client
//                    or does not reach Main within the start-up time-out. Without it, frames are paced in
//                    real time at the target frame rate until the client quits or gets SIGINT/SIGTERM.
// --startup-timeout  the real time a run with --frames gives start-up to reach Main (default: 60 s)
//
// One zr5 at a time uses a data folder: it holds the lock file DIR/zr5.lock for its whole life, and a
// second one started on the same folder says which process has it and exits with status 3 at once.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/platform/folder_lock.h"
#include "foundation/paths/util.h"
#include "startup/boot.h"

namespace {

std::atomic<bool> interrupted{false};

void OnSignal(int) {
  interrupted = true;
}

// Frame length when no target is set: the phone platform's default of 30 per second.
constexpr float kDefaultFrame = 1.0f / 30.0f;
// A stalled frame (debugger, suspended process) counts as at most this much time.
constexpr float kMaxDelta = 1.0f / 3.0f;
// The exit status of a zr5 refused because another one uses its data folder.
constexpr int kDataFolderInUse = 3;

struct Options {
  std::string package;
  std::string data;
  long frames = -1;
  // The real time a run of --frames gives start-up to reach the scripts' Main. Default 60 s.
  long startupTimeoutSeconds = 60;
};

int Usage(const char* message) {
  std::fprintf(stderr,
               "zr5: %s\nusage: zr5 [--package DIR] [--data DIR] [--frames N [--startup-timeout SECONDS]]\n",
               message);
  return 2;
}

// A whole decimal count of 0 or more; none otherwise.
std::optional<long> Count(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || value < 0) return std::nullopt;
  return value;
}

// True once start-up has run the scripts' Main.
bool MainHasRun() {
  const auto* lua = Brimwick::AppFacade::Instance().GetManager<Brimwick::LuaManager>();
  return lua && lua->MainHasRun();
}

// Steps frames of fixed length until the scripts' Main has run. Start-up's file and network work runs
// beside the frames in real time; each frame yields the processor so that it can, without sleeping: a
// pause of 0.1 ms takes some 0.2 ms with its wake-up, and start-up's own waits (1.5 s of game time, 45
// frames) would add that to every start. Its waits for outside work count real time, which does
// not follow the frames, so frames need not be paced. 0 when Main ran, else the exit status: 1 for a
// start-up that ended the client or ran out of time, 130 for a signal.
int StepUntilMain(engine::Engine& engine, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!MainHasRun()) {
    if (interrupted) return 130;
    if (engine.QuitRequested()) {
      engine::Log::Error("zr5: start-up ended the client before the scripts' Main ran");
      return 1;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      engine::Log::Error("zr5: start-up did not reach the scripts' Main within {} s", timeout.count());
      return 1;
    }
    engine.Step(kDefaultFrame);
    std::this_thread::yield();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--package") {
      const char* v = next();
      if (!v) return Usage("--package needs a folder");
      options.package = v;
    } else if (arg == "--data") {
      const char* v = next();
      if (!v) return Usage("--data needs a folder");
      options.data = v;
    } else if (arg == "--frames") {
      const std::optional<long> count = Count(next());
      if (!count) return Usage("--frames needs a count of 0 or more");
      options.frames = *count;
    } else if (arg == "--startup-timeout") {
      const std::optional<long> seconds = Count(next());
      // Bounded so that the deadline stays within the clock's range.
      if (!seconds || *seconds == 0 || *seconds > 1'000'000)
        return Usage("--startup-timeout needs a number of seconds from 1 to 1000000");
      options.startupTimeoutSeconds = *seconds;
    } else if (arg == "--help" || arg == "-h") {
      Usage("boots the client headless");
      return 0;
    } else {
      return Usage("unknown argument");
    }
  }

  engine::DeviceFacts& facts = engine::Device::Facts();
  std::error_code ec;
  if (!options.package.empty()) {
    if (!std::filesystem::is_directory(options.package, ec))
      return Usage("the package folder does not exist");
    facts.dataPath = std::filesystem::absolute(options.package, ec).lexically_normal().string();
  }
  if (!options.data.empty()) {
    std::filesystem::create_directories(options.data, ec);
    if (ec) return Usage("the data folder cannot be created");
    facts.persistentDataPath = std::filesystem::absolute(options.data, ec).lexically_normal().string();
  }
  while (facts.dataPath.size() > 1 && facts.dataPath.back() == '/') facts.dataPath.pop_back();
  while (facts.persistentDataPath.size() > 1 && facts.persistentDataPath.back() == '/')
    facts.persistentDataPath.pop_back();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Two processes on one data folder would extract and update the same files over each other: the second
  // is refused before it touches anything. Released by the system however this process ends.
  std::string dataFolder = Brimwick::Util::DataPath();
  while (dataFolder.size() > 1 && dataFolder.back() == '/') dataFolder.pop_back();
  std::optional<engine::FolderLock> dataFolderLock;
  try {
    long holder = 0;
    dataFolderLock = engine::FolderLock::TryTake(dataFolder + ".lock", &holder);
    if (!dataFolderLock) {
      engine::Log::Error("zr5: the data folder {}/ is in use by another zr5{}; only one can use it at a time",
                         dataFolder,
                         holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
      return kDataFolderInUse;
    }
  } catch (const std::exception& e) {
    engine::Log::Error("zr5: {}", e.what());
    return 1;
  }

  engine::Engine& engine = engine::Engine::Get();
  engine::Log::Info("zr5 package {} data {}", facts.dataPath, facts.persistentDataPath);

  // The start scene opens the update scene, whose controller starts the managers; the game manager then
  // carries start-up through extraction, update and bundles to the scripts.
  if (!Brimwick::BootApplication()) {
    engine::Engine::Reset();
    return 1;
  }

  int status = 0;
  if (options.frames >= 0) {
    status = StepUntilMain(engine, std::chrono::seconds(options.startupTimeoutSeconds));
    if (status == 0) engine::Log::Info("zr5: the scripts' Main has run; {} more frames", options.frames);
    for (long i = 0; status == 0 && i < options.frames && !engine.QuitRequested() && !interrupted; ++i)
      engine.Step(kDefaultFrame);
    if (status == 0 && interrupted) status = 130;
  } else {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!engine.QuitRequested() && !interrupted) {
      int fps = engine::Time::TargetFrameRate();
      auto frame = std::chrono::duration<float>(fps > 0 ? 1.0f / static_cast<float>(fps) : kDefaultFrame);
      std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(frame));
      auto now = Clock::now();
      float dt = std::min(std::chrono::duration<float>(now - last).count(), kMaxDelta);
      last = now;
      engine.Step(dt);
    }
  }
  engine.Quit();
  engine::Engine::Reset();
  return status;
}
