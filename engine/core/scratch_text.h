#pragma once
// Text formatting without heap allocation, for log texts and paths built on hot paths. A block formats
// into its thread's fixed-size scratch buffer, which later blocks of the thread reuse; a text longer than
// the scratch still comes out whole (the buffer then grows on the heap). The first block of a thread makes
// its scratch, so start-up opens one block and installs the scratch ahead of the hot paths.
//
//   engine::ScratchText text;
//   engine::Log::Info(text.Format("{}lua/{}", dataPath, name));
//
// A block belongs to the thread that opened it. Blocks nest: one opened while another of the thread is
// open formats into a scratch of its own.

#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace engine {

class ScratchText {
 public:
  // Bytes a text may take before it spills to the heap.
  static constexpr std::size_t kCapacity = 1024;

  ScratchText();
  ~ScratchText();
  ScratchText(const ScratchText&) = delete;
  ScratchText& operator=(const ScratchText&) = delete;

  // Replaces the block's text with the formatted one. The view lives until the next Format or the end of
  // the block.
  template <typename... A>
  std::string_view Format(fmt::format_string<A...> format, A&&... args) {
    auto& buffer = scratch_->buffer;
    buffer.clear();
    fmt::format_to(std::back_inserter(buffer), format, std::forward<A>(args)...);
    return {buffer.data(), buffer.size()};
  }

  // A new scratch for the calling thread in place of the one it had; blocks open at the time keep theirs.
  static void InstallScratch();

  struct Scratch {
    fmt::basic_memory_buffer<char, kCapacity> buffer;
    bool inUse = false;
  };

 private:
  std::shared_ptr<Scratch> scratch_;
};

}  // namespace engine
