#pragma once
// A byte range of a file: its first byte and its length.

#include <cstdint>

namespace Vellor::Downloader::Business::Contract {

class DownloadRange {
 public:
  DownloadRange() = default;
  DownloadRange(std::int64_t start, std::int64_t length) : Start(start), Length(length) {}

  // The last byte inside the range; a range of length 0 ends before it starts.
  std::int64_t End() const { return Start + Length - 1; }

  // True for a present range with the same start and length.
  bool Equals(const DownloadRange* other) const { return other && Equals(*other); }
  bool Equals(const DownloadRange& other) const { return Start == other.Start && Length == other.Length; }
  // The low 32 bits of Start * End * 13, in wrapping 32-bit arithmetic.
  std::int32_t GetHashCode() const;

  friend bool operator==(const DownloadRange& a, const DownloadRange& b) { return a.Equals(b); }

  std::int64_t Start = 0;
  std::int64_t Length = 0;
};

}  // namespace Vellor::Downloader::Business::Contract
