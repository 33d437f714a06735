#include "resources/update/archive_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/error.h"

namespace Brimwick {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Seen {
  std::string name;
  std::string bytes;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> ReadAll(const Bytes& content) {
  std::vector<Seen> seen;
  ArchiveRecords::Read(content, [&](std::string_view name, std::span<const std::uint8_t> bytes) {
    seen.push_back({std::string(name), std::string(bytes.begin(), bytes.end())});
  });
  return seen;
}

TEST(ArchiveRecordsTest, EncodesNamesWithSevenBitLengthsAndLittleEndianSizes) {
  const Bytes content = ArchiveRecords::Encode({{"a", {'x', 'y'}}, {std::string(200, 'n'), {}}});
  // "a": length 1, the name, length 2 little-endian, the bytes.
  const Bytes first = {1, 'a', 2, 0, 0, 0, 'x', 'y'};
  ASSERT_GE(content.size(), first.size() + 2);
  EXPECT_EQ(Bytes(content.begin(), content.begin() + 8), first);
  // 200 needs two groups: 0xC8 (low seven bits 0x48 with the high bit) then 0x01.
  EXPECT_EQ(content[8], 0xC8);
  EXPECT_EQ(content[9], 0x01);
  EXPECT_EQ(content.size(), 8u + 2 + 200 + 4);
  EXPECT_EQ(ReadAll(content), (std::vector<Seen>{{"a", "xy"}, {std::string(200, 'n'), ""}}));
  EXPECT_TRUE(ReadAll({}).empty());
}

TEST(ArchiveRecordsTest, ALastRecordCutShortKeepsWhatIsThere) {
  Bytes content = ArchiveRecords::Encode({{"a", {'1'}}, {"b", {'2', '3', '4'}}});
  content.pop_back();
  EXPECT_EQ(ReadAll(content), (std::vector<Seen>{{"a", "1"}, {"b", "23"}}));
}

TEST(ArchiveRecordsTest, BrokenRecordsFailAfterTheGoodOnes) {
  const Bytes good = ArchiveRecords::Encode({{"ok", {'1'}}});
  auto with = [&](Bytes tail) {
    Bytes content = good;
    content.insert(content.end(), tail.begin(), tail.end());
    return content;
  };
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"name length cut off", with({0x80})},
      {"name cut off", with({5, 'a', 'b'})},
      {"length cut off", with({1, 'c', 1, 0})},
      {"negative length", with({1, 'c', 0xFF, 0xFF, 0xFF, 0xFF})},
      {"six-byte name length", with({0x81, 0x80, 0x80, 0x80, 0x80, 0x00})},
      {"name length above what is left", with({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
  };
  for (const auto& [what, content] : cases) {
    std::vector<Seen> seen;
    EXPECT_THROW(
        ArchiveRecords::Read(content,
                             [&](std::string_view name, std::span<const std::uint8_t> bytes) {
                               seen.push_back({std::string(name), std::string(bytes.begin(), bytes.end())});
                             }),
        engine::FormatError)
        << what;
    EXPECT_EQ(seen, (std::vector<Seen>{{"ok", "1"}})) << what;
  }
}

}  // namespace
}  // namespace Brimwick
