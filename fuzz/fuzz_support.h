#pragma once
// Shared by the fuzz targets: the console log is off, and each input's log is bounded. A reader whose log
// grows far beyond its input (one line per refused record, say) is a fault as real as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/log/log.h"

namespace zr5::fuzz {

inline std::size_t& LoggedBytes() {
  static std::size_t bytes = 0;
  return bytes;
}

// One input's run: counts what is logged meanwhile and aborts when it passes 64 KiB plus four bytes per
// byte of input.
class InputScope {
 public:
  InputScope(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    static const bool quiet = [] {
      engine::Log::SetConsole(false);
      engine::Log::AddListener([](const engine::LogEntry& e) { LoggedBytes() += e.message.size() + 1; });
      return true;
    }();
    (void)quiet;
    LoggedBytes() = 0;
  }
  ~InputScope() {
    if (LoggedBytes() > (64u << 10) + 4 * size_) {
      std::fprintf(stderr, "an input of %zu bytes logged %zu bytes\n", size_, LoggedBytes());
      std::abort();
    }
  }
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

  std::string_view Text() const { return {reinterpret_cast<const char*>(data_), size_}; }
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A broken property of a reader: printed, then the run stops as a crash would.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace zr5::fuzz
