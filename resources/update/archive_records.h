#pragma once
// The content of a first-run archive (".bin"): once unwrapped from its zstd frame, a run of records up to
// the end, each a name (its UTF-8 byte length as a 7-bit-encoded unsigned integer, low seven bits first,
// the high bit set on every byte but the last, then the bytes), a 32-bit little-endian signed length, and
// that many bytes. Each record stands for the file data folder + name.
//
// The packing tool writes archives with Encode; the first-run extraction reads them as they unwrap with a
// Reader, the tool with Read. Names are data from outside: readers pass each one through the shared path
// check before it becomes a path.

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

// Receives the records of an archive as its content streams in.
class ArchiveRecordSink {
 public:
  virtual ~ArchiveRecordSink() = default;
  // A record begins: its name and its stated length.
  virtual void Begin(std::string_view name, std::uint32_t length) = 0;
  // The next bytes of the record begun last; lent until it returns.
  virtual void Bytes(std::span<const std::uint8_t> bytes) = 0;
  // The record begun last has all its bytes (or, for the last one, all that were there).
  virtual void End() = 0;
};

class ArchiveRecords {
 public:
  ArchiveRecords() = delete;

  // The longest record name read: no path is longer, so a longer one is a broken archive.
  static constexpr std::uint32_t MaxNameLength = 4096;

  // Cuts content fed in pieces of any size into records for `sink`; it keeps only the name being read.
  // Throws engine::FormatError, after the records before it were handed on: a name length that takes more
  // than five bytes or is above MaxNameLength, an empty name (a malformed archive), a negative length; at
  // Finish, a name length, name or length that is cut off. The last record's bytes may end early: Finish
  // ends it with the bytes that were there. An exception of the sink reaches the caller.
  class Reader {
   public:
    explicit Reader(ArchiveRecordSink& sink) : sink_(sink) {}
    void Feed(std::span<const std::uint8_t> piece);
    // The content has ended.
    void Finish();

   private:
    enum class Part { NameLength, Name, Length, Bytes };
    ArchiveRecordSink& sink_;
    Part part_ = Part::NameLength;
    int index_ = 0;
    std::uint32_t nameLength_ = 0;
    int shift_ = 0;
    std::string name_;
    std::uint8_t length_[4] = {};
    int lengthHave_ = 0;
    std::uint32_t left_ = 0;
  };

  // The content of the records in order (before compression). engine::ArgumentError for a record whose
  // name or bytes are too long for the format (above 2,147,483,647 bytes).
  static std::vector<std::uint8_t> Encode(const std::vector<ArchiveRecord>& records);

  // Calls `record` with every record of `content` in order, as a Reader reads them; the bytes view into
  // `content`. Errors as Reader's. An exception of `record` reaches the caller.
  static void Read(
      std::span<const std::uint8_t> content,
      const std::function<void(std::string_view name, std::span<const std::uint8_t> bytes)>& record);
};

}  // namespace Brimwick
