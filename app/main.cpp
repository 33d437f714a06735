// zr5: boots the client headless from a package folder and a data folder and steps its frames.
//
//   zr5 [--package DIR] [--data DIR] [--frames N]
//
// --package  the application package folder (default: the current folder)
// --data     the device's persistent data path; zr5 keeps its data folder in DIR/zr5/
//            (default: $XDG_DATA_HOME/zr5 or ~/.local/share/zr5)
// --frames   step N frames as fast as possible (1/30 s each) and exit; without it, frames are paced in
//            real time at the target frame rate until the client quits or gets SIGINT/SIGTERM.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "core/startup/boot.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace {

std::atomic<bool> interrupted{false};

void OnSignal(int) {
  interrupted = true;
}

struct Options {
  std::string package;
  std::string data;
  long frames = -1;
};

int Usage(const char* message) {
  std::fprintf(stderr, "zr5: %s\nusage: zr5 [--package DIR] [--data DIR] [--frames N]\n", message);
  return 2;
}

// Frame length when no target is set: the phone platform's default of 30 per second.
constexpr float kDefaultFrame = 1.0f / 30.0f;
// A stalled frame (debugger, suspended process) counts as at most this much time.
constexpr float kMaxDelta = 1.0f / 3.0f;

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
      const char* v = next();
      char* end = nullptr;
      options.frames = v ? std::strtol(v, &end, 10) : -1;
      if (!v || *end != '\0' || options.frames < 0) return Usage("--frames needs a count of 0 or more");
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

  engine::Engine& engine = engine::Engine::Get();
  engine::Log::Info("zr5 package {} data {}", facts.dataPath, facts.persistentDataPath);

  // The start scene opens the update scene, whose controller starts the managers; the game manager then
  // carries start-up through extraction, update and bundles to the scripts.
  if (!Brimwick::BootApplication()) {
    engine::Engine::Reset();
    return 1;
  }

  if (options.frames >= 0) {
    for (long i = 0; i < options.frames && !engine.QuitRequested() && !interrupted; ++i)
      engine.Step(kDefaultFrame);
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
  return 0;
}
