// The update's lists from the content server: version.txt, files.txt (every line through the
// localization filter, then its fields and type) and split.txt.
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"
#include "resources/update/update_file_formats.h"

// No call outside the per-line try may throw for any text, since an uncaught exception ends the
// fuzz run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  (void)UpdateFileFormats::ParseVersion(input.Text());
  (void)UpdateFileFormats::IsSplitAll(input.Text());

  const std::vector<std::string> lines = UpdateFileFormats::SplitLines(input.Text());
  for (const std::string& line : lines)
    if (line.empty()) zr5::fuzz::Fail("an empty line was kept");
  // Both codes filter the same lines, so each branch of the filter that depends on the code meets
  // the same input.
  for (const char* code : {"cn", "en"}) {
    const std::vector<std::string> kept = UpdateFileFormats::GetLocalizationFiles(lines, code);
    // The filter may drop lines but not make any, so its result is no longer than what it was
    // given.
    if (kept.size() > lines.size()) zr5::fuzz::Fail("the filter added lines");
    for (const std::string& line : kept) {
      // A line refused with a FormatError is a normal result and the loop goes on with the next
      // one.
      try {
        const FileListLine parsed = UpdateFileFormats::ParseFileListLine(line);
        if (parsed.fieldCount < 3) zr5::fuzz::Fail("a line of fewer than three fields was read");
        if (parsed.fieldCount != UpdateFileFormats::SplitFields(line).size())
          zr5::fuzz::Fail("the field count differs from the fields");
        if (parsed.assetType != UpdateFileFormats::AssetType(line))
          zr5::fuzz::Fail("the line's type differs from its asset type");
      } catch (const engine::FormatError&) {
      }
    }
  }
  return 0;
}
