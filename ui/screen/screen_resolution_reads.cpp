/*
 * Forwards each read to the installed reader; the default one returns nullopt, so reading before
 * installation yields no values.
 */
#include "ui/screen/screen_resolution_reads.h"

namespace Quillmore {

foundation::Slot<std::function<std::optional<ScreenResolutionValues>()>> ScreenResolutionReads::reader{
    "ScreenResolutionReads.reader", []() -> std::optional<ScreenResolutionValues> { return std::nullopt; }};

std::optional<ScreenResolutionValues> ScreenResolutionReads::Read() {
  return reader.Get()();
}

}  // namespace Quillmore
