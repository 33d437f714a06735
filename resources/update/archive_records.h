#pragma once
// The content of a first-run archive (".bin"): once unwrapped from its zstd frame, a run of records up to
// the end, each a name (its UTF-8 byte length as a 7-bit-encoded unsigned integer, low seven bits first,
// the high bit set on every byte but the last, then the bytes), a 32-bit little-endian signed length, and
// that many bytes. Each record stands for the file data folder + name.
//
// The packing tool writes archives with Encode; the first-run extraction reads them with Read. Names are
// data from outside: readers pass each one through the shared path check before it becomes a path.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Brimwick {

struct ArchiveRecord {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

class ArchiveRecords {
 public:
  ArchiveRecords() = delete;

  // The content of the records in order (before compression). engine::ArgumentError for a record whose
  // name or bytes are too long for the format (above 2,147,483,647 bytes).
  static std::vector<std::uint8_t> Encode(const std::vector<ArchiveRecord>& records);

  // Calls `record` with every record of `content` in order; the bytes view into `content`. The last
  // record's bytes may end early: it gets the bytes that are there. Throws engine::FormatError, after the
  // records before it were handed on, for a name length or a length that is cut off, a name length that
  // takes more than five bytes or is larger than what is left, and a negative length. An exception of
  // `record` reaches the caller.
  static void Read(
      std::span<const std::uint8_t> content,
      const std::function<void(std::string_view name, std::span<const std::uint8_t> bytes)>& record);
};

}  // namespace Brimwick
