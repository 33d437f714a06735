// The records of a first-run archive (".bin" once unwrapped): every record is handed on or the archive is
// refused, each record lies inside the content, and no name becomes a path outside the data folder.
#include <optional>
#include <string>

#include "engine/log/error.h"
#include "foundation/paths/safe_path.h"
#include "fuzz/fuzz_support.h"
#include "resources/update/archive_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  const std::span<const std::uint8_t> content = input.Bytes();
  const std::string root = "/data/app";
  try {
    Brimwick::ArchiveRecords::Read(content, [&](std::string_view name, std::span<const std::uint8_t> bytes) {
      const auto* begin = content.data();
      const auto* end = content.data() + content.size();
      if (bytes.size() > 0 && (bytes.data() < begin || bytes.data() + bytes.size() > end))
        zr5::fuzz::Fail("a record's bytes lie outside the content");
      if (name.size() > content.size()) zr5::fuzz::Fail("a name longer than the content");
      const std::optional<std::string> path = Brimwick::SafeJoin(root, name);
      if (path && path->compare(0, root.size() + 1, root + "/") != 0)
        zr5::fuzz::Fail("a record name leaves the data folder");
    });
  } catch (const engine::FormatError&) {
  }
  return 0;
}
