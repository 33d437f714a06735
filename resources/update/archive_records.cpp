#include "resources/update/archive_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/log/error.h"

namespace Brimwick {
namespace {

constexpr std::uint64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

void Put7BitLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

std::vector<std::uint8_t> ArchiveRecords::Encode(const std::vector<ArchiveRecord>& records) {
  std::vector<std::uint8_t> out;
  for (const ArchiveRecord& r : records) {
    if (r.name.size() > kMaxLength || r.bytes.size() > kMaxLength)
      throw engine::ArgumentError(fmt::format("The archive record \"{}\" is too long", r.name));
    Put7BitLength(out, static_cast<std::uint32_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    const auto length = static_cast<std::uint32_t>(r.bytes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

void ArchiveRecords::Read(
    std::span<const std::uint8_t> content,
    const std::function<void(std::string_view name, std::span<const std::uint8_t> bytes)>& record) {
  std::size_t at = 0;
  int index = 0;
  while (at < content.size()) {
    // The name's length: at most five 7-bit groups, as a 32-bit count needs.
    std::uint64_t nameLength = 0;
    int shift = 0;
    for (;;) {
      if (at >= content.size())
        throw engine::FormatError(fmt::format("The name length of archive record {} is cut off", index));
      if (shift > 28)
        throw engine::FormatError(fmt::format("The name length of archive record {} is too long", index));
      const std::uint8_t b = content[at++];
      nameLength |= std::uint64_t{b & 0x7Fu} << shift;
      shift += 7;
      if ((b & 0x80) == 0) break;
    }
    if (nameLength > kMaxLength || nameLength > content.size() - at)
      throw engine::FormatError(
          fmt::format("The name of archive record {} ({} bytes) is cut off", index, nameLength));
    const std::string_view name(reinterpret_cast<const char*>(content.data() + at),
                                static_cast<std::size_t>(nameLength));
    at += static_cast<std::size_t>(nameLength);
    if (content.size() - at < 4)
      throw engine::FormatError(fmt::format("The length of archive record \"{}\" is cut off", name));
    const std::uint32_t raw = std::uint32_t{content[at]} | std::uint32_t{content[at + 1]} << 8 |
                              std::uint32_t{content[at + 2]} << 16 | std::uint32_t{content[at + 3]} << 24;
    at += 4;
    const auto length = static_cast<std::int32_t>(raw);
    if (length < 0)
      throw engine::FormatError(
          fmt::format("The archive record \"{}\" has the negative length {}", name, length));
    // A last record cut short keeps the bytes that are there.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(length), content.size() - at);
    record(name, content.subspan(at, take));
    at += take;
    ++index;
  }
}

}  // namespace Brimwick
