#pragma once
// What the user interface reads of the screen-resolution service. The service chooses the design size with
// the camera and quality rules, above the user interface; the start-up composition installs a reader of it
// (ScreenResolutionReads::reader), tests install their own. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/services/slot.h"

namespace Quillmore {

struct ScreenResolutionValues {
  std::int32_t scaleWidth = 0;
  std::int32_t scaleHeight = 0;
  std::int32_t designWidth = 0;
  std::int32_t designHeight = 0;
  // The notch offset.
  std::int32_t bangOffset = 0;
};

class ScreenResolutionReads {
 public:
  ScreenResolutionReads() = delete;
  // The reader of the service's values; it gives none while there is no service. Default: none.
  static foundation::Slot<std::function<std::optional<ScreenResolutionValues>()>> reader;
  // The service's values, or none (no reader, or no service).
  static std::optional<ScreenResolutionValues> Read();
};

}  // namespace Quillmore
