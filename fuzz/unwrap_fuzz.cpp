// Unwrapping a downloaded or packaged zstd frame, then reading the unwrapped bytes as an archive, as the
// first-run extraction and the background pack download do.
#include <vector>

#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"
#include "resources/update/archive_records.h"
#include "resources/update/zstd_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  std::vector<std::uint8_t> content;
  try {
    content = Brimwick::ZstdFrame::Decompress(input.Bytes());
  } catch (const engine::FormatError&) {
    return 0;
  }
  try {
    Brimwick::ArchiveRecords::Read(content, [](std::string_view, std::span<const std::uint8_t>) {});
  } catch (const engine::FormatError&) {
  }
  return 0;
}
