#pragma once
// Helpers of the update download tests: a content server of named files with per-request scripting, frame
// stepping, file reads and short transfer settings.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "foundation/services/recording_notices.h"
#include "resources/update/resuming_download_file.h"
#include "support/files.h"
#include "support/http_test_server.h"
#include "support/step_until.h"

namespace zr5::test {

using namespace std::chrono_literals;

inline std::int64_t FileLength(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// Bytes that do not compress: every position differs from its neighbours.
inline std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string text(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : text) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return text;
}

// Text that compresses well.
inline std::string Prose(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "record " + std::to_string(i) + " of the bundle;\n";
  text.resize(size);
  return text;
}

// Installs a recording notice sink with the tip texts the update's notices are built from; returns it.
inline RecordingNotices& LoadUpdateTips() {
  static const auto sink = [] {
    auto recorder = std::make_shared<RecordingNotices>();
    recorder->tips = {{"UPDATE_FAILED", "failed:"},
                      {"UPDATE_CANCELLED", "cancelled"},
                      {"UPDATE_MD5_ERROR", "md5 error"},
                      {"DISK_FULL", "storage is full"}};
    return recorder;
  }();
  sink->shown.clear();
  Brimwick::Notices::sink.Install(sink);
  return *sink;
}

// Short stall and retry times, so a given-up transfer ends within a test.
inline void UseShortTransferSettings() {
  Dravon::ResumingDownloadSettings settings;
  settings.timeForHeartbeat = 400;
  settings.timeToRetry = 20;
  settings.maxRetries = 2;
  Dravon::ResumingDownloadSettings::Set(settings);
  engine::HttpSettings http = engine::Http::Settings();
  http.connectTimeout = 5s;
  engine::Http::SetSettings(http);
}

// Serves named files (the path without its "?v=" stamp); a script may take a request over first.
class ContentServer {
 public:
  // Returns true when it answered the request itself.
  using Script = std::function<bool(HttpExchange&, const std::string& path)>;

  ContentServer()
      : server_([this](HttpExchange& x) {
          std::string path = x.Request().target.substr(0, x.Request().target.find('?'));
          Script script;
          std::string content;
          bool found = false;
          {
            std::lock_guard lock(mutex_);
            script = script_;
            auto file = files_.find(path);
            if (file != files_.end()) {
              content = file->second;
              found = true;
            }
          }
          if (script && script(x, path)) return;
          if (!found) {
            x.Respond(404);
            return;
          }
          ServeContent(x, content);
        }) {}

  void Put(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(content);
  }
  void SetScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }
  std::string Url(const std::string& path) const { return server_.Url(path) + "?v=20240102030405"; }
  HttpTestServer& Server() { return server_; }
  // The GET requests for `path`, by their Range header ("" without one).
  std::vector<std::string> Ranges(const std::string& path) const {
    std::vector<std::string> ranges;
    for (const auto& request : server_.Requests()) {
      if (request.method == "GET" && request.target.rfind(path + "?", 0) == 0)
        ranges.push_back(request.Header("Range").value_or(""));
    }
    return ranges;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  Script script_;
  HttpTestServer server_;
};

// A gate a server thread waits at until the test opens it (or 20 s pass).
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 20s, [&] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace zr5::test
