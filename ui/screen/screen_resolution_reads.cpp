#include "ui/screen/screen_resolution_reads.h"

namespace Quillmore {
namespace {
std::function<std::optional<ScreenResolutionValues>()>& Reader() {
  static std::function<std::optional<ScreenResolutionValues>()> reader;
  return reader;
}
}  // namespace

void ScreenResolutionReads::Install(std::function<std::optional<ScreenResolutionValues>()> reader) {
  Reader() = std::move(reader);
}

std::optional<ScreenResolutionValues> ScreenResolutionReads::Read() {
  return Reader() ? Reader()() : std::nullopt;
}

}  // namespace Quillmore
