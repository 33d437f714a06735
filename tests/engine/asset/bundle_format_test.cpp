/*
 * Checks the bundle file format from both sides: what BundleWriter writes must read back through
 * ReadBundleIndex unchanged, and damaged files must be refused with a FormatError that names the
 * reason. Most damage tests start from one small sample, change bytes at known offsets and compare
 * the error text. A checksum covers the header and index, so a test that aims at a later check has
 * to call Resign after its change. Crc32 itself is compared with a plain bit-by-bit version, since
 * the other tests rely on it.
 */
#include "engine/asset/bundle_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log/error.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> Span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An entry's offset counts from the start of the file, not from the end of the index. Pass only
// entries of an index read from the same file, as nothing is checked here.
std::string Data(const Bytes& file, const BundleEntry& e) {
  return std::string(file.begin() + static_cast<std::ptrdiff_t>(e.offset),
                     file.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
}

// Reads a little-endian number: the bytes 34 12 with width 2 give 0x1234. The caller must keep at
// + width inside the buffer.
std::uint64_t Get(const Bytes& b, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{b[at + i]} << (8 * i);
  return v;
}

// The reverse of Get. It overwrites in place and drops any bits of v above the given width.
void Put(Bytes& b, std::size_t at, std::uint64_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Recomputes the header-and-index checksum, so that a mutation reaches the checks behind it.
void Resign(Bytes& b) {
  if (b.size() < BundleFormat::kHeaderSize) return;
  // The covered range is the header plus the index length stored at offset 16. A mutation may have
  // made that length huge, so it is capped at the file's size.
  const std::size_t end = std::min<std::size_t>(b.size(), BundleFormat::kHeaderSize + Get(b, 16, 4));
  Bytes copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(end));
  // The checksum field counts as zero in its own sum, so it is cleared in the copy before the sum
  // is taken and stored in the real bytes.
  Put(copy, 20, 0, 4);
  Put(b, 20, Crc32(copy), 4);
}

// The sample used by the mutation tests: bundle "ui.ab" with two entries.
Bytes Sample() {
  // The entry b.bytes is added last and its three bytes end the file. Several mutations depend on
  // this, such as flipping the last byte or raising its size to 4.
  BundleWriter w("ui.ab");
  w.Add("assets/res/ui/Login.json", AssetType::Text, std::string_view("{\"title\":\"Login\"}"));
  w.Add("assets/res/ui/b.bytes", AssetType::Bytes, std::string_view("\x01\x02\x03"));
  return w.Finish();
}

// Where the fields of the sample's index records are.
constexpr std::size_t kFirstRecord = BundleFormat::kHeaderSize + 2 + 5;  // after the name "ui.ab"
// Each record is followed by its name, and the first name, "assets/res/ui/Login.json", has 24
// characters.
constexpr std::size_t kSecondRecord = kFirstRecord + BundleFormat::kEntryRecordSize + 24;

TEST(BundleFormatTest, RoundTripsNamesTypesAndBytes) {
  BundleWriter w("lua_logic.ormbund");
  // The explicit length keeps the zero bytes, both the leading one and the one in the middle.
  const std::string binary("\x00\xFF\x10\x00zz", 6);
  w.Add("game.lua.bytes", AssetType::Bytes, std::string_view(binary));
  w.Add("Texte/Überblick.txt", AssetType::Text, std::string_view("grüß dich\n"));
  w.Add("empty.txt", AssetType::Text, std::string_view());
  // A tag without a name, which writer and reader must pass through so that a bundle can carry
  // kinds this build does not know.
  w.Add("future.bin", static_cast<AssetType>(900), std::string_view("?"));
  const Bytes file = w.Finish();

  const BundleIndex index = ReadBundleIndex(file);
  EXPECT_EQ(index.name, "lua_logic.ormbund");
  ASSERT_EQ(index.entries.size(), 4u);
  EXPECT_EQ(index.entries[0].name, "game.lua.bytes");
  EXPECT_EQ(index.entries[0].type, AssetType::Bytes);
  EXPECT_EQ(Data(file, index.entries[0]), binary);
  EXPECT_EQ(index.entries[1].name, "Texte/Überblick.txt");
  EXPECT_EQ(index.entries[1].type, AssetType::Text);
  EXPECT_EQ(Data(file, index.entries[1]), "grüß dich\n");
  EXPECT_EQ(index.entries[2].size, 0u);
  EXPECT_EQ(index.entries[3].type, static_cast<AssetType>(900));  // unknown tags are kept
  EXPECT_EQ(index.entries[3].crc, Crc32(Span("?")));

  // A bundle without entries is a valid file, not an error.
  const BundleIndex none = ReadBundleIndex(BundleWriter("empty").Finish());
  EXPECT_EQ(none.name, "empty");
  EXPECT_TRUE(none.entries.empty());
}

TEST(BundleFormatTest, ChecksumIsTheStandardCrc32) {
  EXPECT_EQ(Crc32(Span("123456789")), 0xCBF43926u);
  // The sum starts with all bits set and is inverted at the end, so no bytes at all give 0.
  EXPECT_EQ(Crc32({}), 0u);
}

// The sum bit by bit, for lengths around every step of the faster paths (16-byte blocks, 64-byte folds) and
// for every alignment of the first byte.
TEST(BundleFormatTest, ChecksumMatchesTheBitwiseSumAtEveryLengthAndAlignment) {
  auto bitwise = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      // The bracket is all ones when the lowest bit is set and zero otherwise, so the constant is
      // xored in only for a set bit, without a branch.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  // Sixteen spare bytes leave room for the longest length, 200,000, at the highest offset, 15.
  std::vector<std::uint8_t> bytes(200'000 + 16);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    // A fixed seed gives the same bytes in every run. The arithmetic wraps at 32 bits, and the top
    // byte is used because the low bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  std::vector<std::size_t> sizes;
  // Every length up to 260 covers four whole 64-byte folds and the first few leftovers; the larger
  // ones below exercise long runs with and without a tail.
  for (std::size_t n = 0; n <= 260; ++n) sizes.push_back(n);
  for (std::size_t n : {1023u, 1024u, 4096u + 7u, 65'536u, 200'000u}) sizes.push_back(n);
  // Sixteen offsets in a row reach every alignment to 16 bytes, wherever the vector's storage
  // begins.
  for (std::size_t offset = 0; offset < 16; ++offset)
    for (std::size_t n : sizes)
      ASSERT_EQ(Crc32({bytes.data() + offset, n}), bitwise(bytes.data() + offset, n))
          << n << " bytes at offset " << offset;
  // All ones and all zeros, where a wrong constant in the reduction shows most plainly.
  for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
    // The extra 5 bytes leave a tail after the whole blocks.
    const std::vector<std::uint8_t> same(4096 + 5, fill);
    EXPECT_EQ(Crc32(same), bitwise(same.data(), same.size())) << int{fill};
  }
}

TEST(BundleFormatTest, WriterRefusesBadAndClashingNames) {
  EXPECT_THROW(BundleWriter(""), ArgumentError);
  BundleWriter w("b");
  w.Add("Dir/File.txt", AssetType::Text, std::string_view("1"));
  // Names clash regardless of letter case, although the original spelling is what gets stored.
  EXPECT_THROW(w.Add("dir/file.TXT", AssetType::Text, std::string_view("2")), DuplicateKeyError);
  EXPECT_THROW(w.Add("../escape.txt", AssetType::Text, std::string_view("3")), ArgumentError);
  EXPECT_THROW(w.Add("typeless", AssetType{}, std::string_view("4")), ArgumentError);
  // The refused calls must leave no trace: only the first entry counts.
  EXPECT_EQ(w.Count(), 1u);
}

TEST(BundleFormatTest, NameRules) {
  struct Case {
    // A std::string rather than a C string, because one of the names contains a zero byte.
    std::string name;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"a", true},
      {"assets/res/ui/Login.prefab", true},
      {"lua_logic.ormbund", true},
      {"名前/テキスト.txt", true},
      {".hidden", true},
      {"", false},
      {"/absolute", false},
      {"trailing/", false},
      {"double//slash", false},
      {"./here", false},
      {"up/../there", false},
      {"..", false},
      {"back\\slash", false},
      {"drive:name", false},
      {"new\nline", false},
      {std::string("nul\0byte", 8), false},
      {"\xC0\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},  // surrogate
      {"cut\xE3\x81", false},   // sequence cut short
      {std::string(1024, 'n'), true},
      {std::string(1025, 'n'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidBundleName(c.name), c.valid) << c.name;
}

TEST(BundleFormatTest, TypeNamesRoundTrip) {
  // Goes one past the last named type, so a tag that is written as a number makes the round trip
  // too.
  for (int tag = 1; tag <= static_cast<int>(AssetType::PoseClip) + 1; ++tag)
    EXPECT_EQ(ParseAssetType(AssetTypeName(static_cast<AssetType>(tag))), static_cast<AssetType>(tag)) << tag;
  EXPECT_EQ(ParseAssetType(AssetTypeName(static_cast<AssetType>(4242))), static_cast<AssetType>(4242));
  EXPECT_EQ(AssetTypeName(AssetType::Text), "text");
  EXPECT_EQ(AssetTypeName(AssetType::Audio), "audio");
  EXPECT_EQ(AssetTypeName(AssetType::Skeleton), "skeleton");
  EXPECT_EQ(AssetTypeName(AssetType::PoseClip), "poseclip");
  EXPECT_EQ(AssetTypeName(static_cast<AssetType>(15)), "15");
  EXPECT_EQ(ParseAssetType("42"), static_cast<AssetType>(42));
  // Numbers are accepted from 1 to 65535, the range of the two-byte field without zero. Names must
  // match in case, and a number may have nothing after it.
  for (std::string_view bad : {"", "0", "65536", "-1", "Text", "4x", "sound"})
    EXPECT_EQ(ParseAssetType(bad), std::nullopt) << bad;
}

TEST(BundleFormatTest, EveryTruncationIsRefused) {
  const Bytes file = Sample();
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    try {
      ReadBundleIndex(cut);
      ADD_FAILURE() << "accepted a file cut to " << n << " bytes";
    } catch (const FormatError& e) {
      const std::string what = e.what();
      // An empty file must be refused as well, but its message is left open; every other cut must
      // be reported as truncated.
      if (n > 0) {
        EXPECT_NE(what.find("truncated"), std::string::npos) << n << ": " << what;
      }
    }
  }
}

TEST(BundleFormatTest, MutationsAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> mutate;
    const char* error;
  };
  // The cases before the re-signed ones are caught by the magic, version, flags, size or checksum
  // itself, so they leave the stored checksum alone.
  const std::vector<Case> cases = {
      {"scrambled",
       [](Bytes& b) {
         for (auto& x : b) x ^= 0xA7;
       },
       "not a bundle"},
      {"other magic", [](Bytes& b) { b[0] = 'X'; }, "not a bundle"},
      {"newer version", [](Bytes& b) { Put(b, 8, 2, 2); }, "unsupported format version 2"},
      {"header flags", [](Bytes& b) { Put(b, 10, 1, 2); }, "unsupported header flags"},
      {"trailing byte", [](Bytes& b) { b.push_back(0); }, "where the header declares"},
      {"huge declared size", [](Bytes& b) { Put(b, 24, ~0ull, 8); }, "truncated"},
      {"index byte flipped", [](Bytes& b) { b[kFirstRecord + 30] ^= 1; }, "checksum mismatch"},
      {"header count changed", [](Bytes& b) { Put(b, 12, 1, 4); }, "checksum mismatch"},
      {"data byte flipped", [](Bytes& b) { b.back() ^= 0x40; },
       "checksum mismatch in entry \"assets/res/ui/b.bytes\""},
      // The rest are re-signed, so the structural checks behind the checksum answer.
      {"too many entries",
       [](Bytes& b) {
         Put(b, 12, 0xFFFFFFFF, 4);
         Resign(b);
       },
       "exceed the format's limit"},
      {"count the index cannot hold",
       [](Bytes& b) {
         // Small enough to pass the limit on entries, so the check of the count against the index
         // length has to catch it.
         Put(b, 12, 1'000'000, 4);
         Resign(b);
       },
       "too small for"},
      {"index beyond the file",
       [](Bytes& b) {
         Put(b, 16, 0x7FFFFFF, 4);
         Resign(b);
       },
       "does not fit the file"},
      {"offset beyond the file",
       [](Bytes& b) {
         Put(b, kFirstRecord + 8, b.size() + 1, 8);
         Resign(b);
       },
       "lies outside"},
      {"offset into the index",
       [](Bytes& b) {
         // Offset 0 is inside the file but before the data, so comparing with the file's end alone
         // would accept it.
         Put(b, kFirstRecord + 8, 0, 8);
         Resign(b);
       },
       "lies outside"},
      {"size past the end",
       [](Bytes& b) {
         // The last entry holds 3 bytes, so a size of 4 reaches exactly one byte past the end.
         Put(b, kSecondRecord + 16, 4, 8);
         Resign(b);
       },
       "lies outside"},
      {"size that wraps",
       [](Bytes& b) {
         // This is 2^64 - 3: offset plus size wraps around to offset - 3, which a check of the
         // bare sum would take for a place inside the file.
         Put(b, kSecondRecord + 16, ~0ull - 2, 8);
         Resign(b);
       },
       "lies outside"},
      {"name past the index",
       [](Bytes& b) {
         Put(b, kSecondRecord, 0xFFFF, 2);
         Resign(b);
       },
       "index ends inside"},
      {"bundle name past the index",
       [](Bytes& b) {
         // The bundle name's length stands right behind the header, at offset 32.
         Put(b, 32, 0xFFFF, 2);
         Resign(b);
       },
       "index ends inside"},
      {"empty bundle name",
       [](Bytes& b) {
         Put(b, 32, 0, 2);
         Resign(b);
       },
       "invalid bundle name"},
      {"dot-dot in a name",
       [](Bytes& b) {
         // A record's name starts 28 bytes in, so this turns "assets/..." into "../ets/..."
         // without changing its length.
         std::copy_n("../", 3, b.begin() + kFirstRecord + 28);
         Resign(b);
       },
       "invalid name"},
      {"control byte in a name",
       [](Bytes& b) {
         b[kFirstRecord + 30] = 0x01;
         Resign(b);
       },
       "invalid name"},
      {"no type",
       [](Bytes& b) {
         Put(b, kFirstRecord + 2, 0, 2);
         Resign(b);
       },
       "has no type"},
      {"entry flags",
       [](Bytes& b) {
         Put(b, kFirstRecord + 4, 1, 4);
         Resign(b);
       },
       "unsupported flags"},
  };
  const Bytes valid = Sample();
  // Shows that the sample is accepted unchanged, so each refusal below comes from its mutation.
  ASSERT_NO_THROW(ReadBundleIndex(valid));
  for (const Case& c : cases) {
    Bytes b = valid;
    c.mutate(b);
    try {
      ReadBundleIndex(b);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FormatError& e) {
      // The type alone is not enough: the message shows that the intended check answered and not
      // an earlier one.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The writer refuses such names itself, so the clash has to be put into a finished file.
TEST(BundleFormatTest, NamesThatDifferOnlyInCaseAreRefused) {
  BundleWriter w("b");
  w.Add("dir/a.txt", AssetType::Text, std::string_view("1"));
  w.Add("dir/b.txt", AssetType::Text, std::string_view("2"));
  Bytes file = w.Finish();
  // The second name's "b" becomes "A": "dir/A.txt" clashes with "dir/a.txt".
  const std::size_t second = BundleFormat::kHeaderSize + 2 + 1 + BundleFormat::kEntryRecordSize + 9;
  ASSERT_EQ(file[second + BundleFormat::kEntryRecordSize + 4], 'b');
  file[second + BundleFormat::kEntryRecordSize + 4] = 'A';
  Resign(file);
  EXPECT_THROW(
      {
        try {
          ReadBundleIndex(file);
        } catch (const FormatError& e) {
          EXPECT_NE(std::string(e.what()).find("\"dir/A.txt\" appears twice"), std::string::npos) << e.what();
          // Thrown on so that EXPECT_THROW sees the exception after its text has been checked.
          throw;
        }
      },
      FormatError);
}

TEST(BundleFormatTest, StrayIndexBytesAreRefused) {
  Bytes file = BundleWriter("b").Finish();
  // With no entries the index ends the file, so these bytes follow it directly. The index length,
  // file size and checksum are then all brought in line, which leaves the stray bytes as the only
  // thing to refuse.
  file.insert(file.end(), {0, 0, 0, 0});
  Put(file, 16, Get(file, 16, 4) + 4, 4);
  Put(file, 24, file.size(), 8);
  Resign(file);
  EXPECT_THROW(
      {
        try {
          ReadBundleIndex(file);
        } catch (const FormatError& e) {
          EXPECT_NE(std::string(e.what()).find("4 stray bytes"), std::string::npos) << e.what();
          throw;
        }
      },
      FormatError);
}

// Every byte of a valid file set to a few values, with and without a fresh checksum: the reader either
// accepts the file or refuses it with a FormatError, and whatever it accepts stays inside the file.
TEST(BundleFormatTest, NoSingleByteChangeEscapesTheChecks) {
  const Bytes valid = Sample();
  for (std::size_t at = 0; at < valid.size(); ++at) {
    // A value may equal the byte already there, in which case the file stays valid; the last one
    // always differs by one bit.
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F},
                               static_cast<std::uint8_t>(valid[at] ^ 0x01)}) {
      for (bool resign : {false, true}) {
        Bytes b = valid;
        b[at] = value;
        if (resign) Resign(b);
        try {
          const BundleIndex index = ReadBundleIndex(b);
          for (const BundleEntry& e : index.entries) {
            EXPECT_LE(e.offset + e.size, b.size());
            EXPECT_TRUE(IsValidBundleName(e.name));
          }
        } catch (const FormatError&) {
        }
      }
    }
  }
}

TEST(BundleFormatTest, DataChecksOnlyWhenAsked) {
  Bytes file = Sample();
  // The last byte is entry data, outside the header-and-index checksum, so only the check of the
  // entry's own sum can notice it.
  file.back() ^= 0x40;
  EXPECT_THROW(ReadBundleIndex(file), FormatError);
  EXPECT_EQ(ReadBundleIndex(file, false).entries.size(), 2u);
}

}  // namespace
}  // namespace engine
