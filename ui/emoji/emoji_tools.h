#pragma once
// The inline sprite text's memory count and its on-screen dump. Inline texts, sprite graphics and managers
// add their own size to a running total when they start and take it off when they are destroyed; the dump
// shows that total beside the heap in use, as a red rich-text line in the log and, while DumpClass is
// enabled on the first camera, as a label of every interface pass.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Glimmet {

class DumpClass;

class EmojiTools {
 public:
  EmojiTools() = delete;

  // The running total of the package's live objects, in bytes.
  static std::int64_t TotalMemory();
  static void AddObjectMemory(std::size_t bytes);
  static void RemoveObjectMemory(std::size_t bytes);
  // `size` bytes in the largest unit it reaches, "{0:0.##} {1}": 1536 gives "1.5 KB", 1023 "1023 B".
  static std::string Getsize(std::int64_t size);
  // The heap in use and the running total as one red line, logged and returned.
  static std::string DumpDebugInfo();
  // Enables (adding it when missing) the dump on the first camera; EndDumpGUI disables it.
  static void StartDumpGUI();
  static void EndDumpGUI();
  // Sampling marks for a profiler; nothing here.
  static void BeginSample(std::string_view key) { (void)key; }
  static void EndSample() {}

  static constexpr std::array<const char*, 6> units{"B", "KB", "MB", "GB", "TB", "PB"};
};

// Shows EmojiTools::DumpDebugInfo() as a label every time the interface pass draws.
class DumpClass : public engine::Component {
  ZR5_TYPE(DumpClass, engine::Component, "Glimmet.DumpClass")

 protected:
  void OnGui() override;
};

}  // namespace Glimmet
