// The character part texture files of TextureCombiner: the part table, the reader and its refusals.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "baking/texture/texture_combiner.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "support/part_textures.h"

namespace {

using engine::LogLevel;
using Quillmore::Vorn::Core::ShaderTextureProperty;
using Quillmore::Vorn::Core::ShaderTexturePropertyList;
using Quillmore::Vorn::Core::TextureCombiner;
using Quillmore::Vorn::Core::TextureData;
using zr5::test::Bytes;
using zr5::test::CoordinateJpeg;
using zr5::test::CoordinatePartFile;
using zr5::test::CoordinatePng;
using zr5::test::PartFile;
using zr5::test::PartTextureFolder;
using zr5::test::SlotReading;

// Takes the first n of the three names, so n must not exceed 3. The loader has two images to
// place, and the tests pass one, two or three properties to see how it handles the difference.
ShaderTexturePropertyList Properties(std::size_t n) {
  ShaderTexturePropertyList props;
  const char* names[] = {"_MainTex", "_BumpMap", "_DetailMask"};
  for (std::size_t i = 0; i < n; ++i)
    props.push_back(std::make_shared<ShaderTextureProperty>(names[i], i == 1));
  return props;
}

std::shared_ptr<engine::Material> Named(const std::string& name) {
  auto m = std::make_shared<engine::Material>();
  m->SetName(name);
  return m;
}

TEST(PartTextureFilesTest, ThePartTableAndTheRuleFromMaterialNameToPart) {
  // The part table is static and outlives a test. Calling this again gives zero-filled slots,
  // which the tests below rely on to tell a slot that was written from one that was not.
  TextureCombiner::initPartTexs();
  ASSERT_TRUE(TextureCombiner::initPartTexReady);
  // The order is part of the check: later tests address parts by their index here, such as 0 for
  // chest, 3 for head, 6 for weapon and 7 for wings.
  const std::pair<const char*, int> table[] = {{"chest", 512},  {"face", 128},   {"feet", 128},
                                               {"head", 256},   {"L_hand", 128}, {"R_hand", 128},
                                               {"weapon", 256}, {"wings", 256}};
  for (std::size_t i = 0; i < 8; ++i) {
    const auto& entry = TextureCombiner::tempPartTex[i];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->partName, table[i].first);
    for (const auto& slot : entry->datas) {
      EXPECT_EQ(slot->width, table[i].second);
      EXPECT_EQ(slot->height, table[i].second);
      // Three bytes a pixel without row padding: 512 * 512 * 3 = 786432 for chest.
      EXPECT_EQ(slot->size, table[i].second * table[i].second * 3);
      EXPECT_EQ(slot->data, Bytes(static_cast<std::size_t>(slot->size), 0)) << table[i].first;
    }
    // Two separate buffers, since the second image of a file would otherwise overwrite the first.
    EXPECT_NE(entry->datas[0], entry->datas[1]);
  }

  struct Case {
    const char* name;
    int part;  // index in the table, -1 for none
  };
  // The results fit a rule by length: 5 characters give wings, 7 give weapon, and from 8 on the
  // part is what follows the eighth character, matched with its case. "abcdefg_L_hand" leaves
  // "L_hand", "abcdefghead" leaves "ead", and "abcdefg_" leaves nothing.
  const Case cases[] = {
      {"abcdefg_head", 3}, {"abcdefg_L_hand", 4}, {"w1234", 7},         {"wpn1234", 6},
      {"abcdefg_", -1},    {"abcdefg_Chest", -1}, {"abcdefg_chest", 0}, {"abcdefghead", -1},
  };
  for (const Case& c : cases) {
    const auto png = TextureCombiner::getTextureData(c.name, "png");
    const auto jpg = TextureCombiner::getTextureData(c.name, "jpg");
    if (c.part < 0) {
      EXPECT_EQ(png, nullptr) << c.name;
      EXPECT_EQ(jpg, nullptr) << c.name;
    } else {
      // Shared pointers compare by address, so the caller gets the table's own slot and not a
      // copy. Writing to it changes what other holders see.
      EXPECT_EQ(png, TextureCombiner::tempPartTex[static_cast<std::size_t>(c.part)]->datas[0]) << c.name;
      EXPECT_EQ(jpg, TextureCombiner::tempPartTex[static_cast<std::size_t>(c.part)]->datas[1]) << c.name;
    }
  }
  // Shorter than 8 and neither 5 nor 7: no part, and no reading past the name's end.
  for (const char* name : {"", "abc", "abcdef", "abcd"})
    EXPECT_THROW(TextureCombiner::getTextureData(name, "png"), engine::ArgumentError) << name;
}

// Files written into a data folder of their own are read into the part slots: slot 0 from the PNG,
// slot 1 from the JPEG, both as an independent decoding reads them (rows from the bottom, BGR).
TEST(PartTextureFilesTest, BothImagesOfAFileFillTheirPartsSlots) {
  PartTextureFolder folder;
  struct Case {
    const char* material;
    const char* file;
    int size;
    int part;
  };
  const Case cases[] = {
      {"abcdefg_chest", "abcdefg_chest.bytes", 512, 0},
      {"ABCDEFG_head_ui", "abcdefg_head.bytes", 256, 3},  // "_ui" dropped, the file name lower-cased
      {"w1234", "w1234.bytes", 256, 7},
      {"wpn1234", "wpn1234.bytes", 256, 6},
  };
  TextureCombiner combiner;
  for (const Case& c : cases) {
    const Bytes png = CoordinatePng(c.size, c.size, 1), jpeg = CoordinateJpeg(c.size, 2);
    folder.Write(c.file, PartFile(png, jpeg));
    // Resetting the table for each case keeps pixels of an earlier case from passing as this
    // one's. The slots are looked up after the reset.
    TextureCombiner::initPartTexs();
    std::vector<std::shared_ptr<TextureData>> tds;
    // Three properties for two images: the result has three entries and the last stays null.
    ASSERT_TRUE(combiner.LoadTextureDataArray(Properties(3), *Named(c.material), tds)) << c.material;
    const auto& slots = TextureCombiner::tempPartTex[static_cast<std::size_t>(c.part)]->datas;
    ASSERT_EQ(tds.size(), 3u);
    EXPECT_EQ(tds[0], slots[0]);
    EXPECT_EQ(tds[1], slots[1]);
    EXPECT_EQ(tds[2], nullptr) << "only two properties are filled";
    EXPECT_EQ(slots[0]->data, SlotReading(png)) << c.material;
    EXPECT_EQ(slots[1]->data, SlotReading(jpeg)) << c.material;
    EXPECT_EQ(slots[1]->data.size(), static_cast<std::size_t>(c.size * c.size * 3));
    // The first stored byte triple is the image's bottom-left pixel: x 0, y S - 1 from the top.
    const auto bottomLeft =
        zr5::test::DecodeCoordinate(slots[0]->data[2], slots[0]->data[1], slots[0]->data[0]);
    // The slot stores blue first, so the bytes are passed as 2, 1, 0 to get red, green, blue. The
    // y check is what proves the row order: for size 512 it must be 511, whereas a top-down copy
    // would give 0.
    EXPECT_EQ(bottomLeft.x, 0);
    EXPECT_EQ(bottomLeft.y, c.size - 1);
    EXPECT_EQ(slots[0]->width, c.size);
    EXPECT_EQ(slots[0]->size, c.size * c.size * 3);
  }
}

TEST(PartTextureFilesTest, TwoMaterialsOfOnePartShareItsSlotsAndShowTheLastFile) {
  PartTextureFolder folder;
  folder.Write("abcdefg_head.bytes", CoordinatePartFile(256, 1));
  folder.Write("hijklmn_head.bytes", CoordinatePartFile(256, 5));
  TextureCombiner::initPartTexs();
  TextureCombiner combiner;
  std::vector<std::shared_ptr<TextureData>> first, second;
  ASSERT_TRUE(combiner.LoadTextureDataArray(Properties(2), *Named("abcdefg_head"), first));
  ASSERT_TRUE(combiner.LoadTextureDataArray(Properties(2), *Named("hijklmn_head"), second));
  // Both lists hold the same two pointers, since both names end in the part head. The second load
  // therefore rewrites the pixels behind the first list, and a caller who still needs those must
  // use or copy them before loading another material of that part.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0]->data, SlotReading(CoordinatePng(256, 256, 5)));
}

struct Hostile {
  const char* name;
  std::string material;
  Bytes file;
  const char* message;  // the error line, or empty when an exception is expected
  // True where the first image is sound and the refusal comes at the second: slot 0 has been
  // filled by then and is not rolled back.
  bool slot0Replaced;
};

// The process's peak resident memory in KiB. An allocation of a hostile length (2 GiB, zero-filled) would
// lift it far beyond what the test's own files need.
long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this in KiB; other systems may use another unit. The value is a high-water mark
  // and does not fall when memory is freed, so a difference of two readings shows just a new peak.
  return usage.ru_maxrss;
}

// Four bytes, lowest first: 0x7FFFFFFF becomes FF FF FF 7F. The casts keep the low eight bits of
// each shifted value.
Bytes Length(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 24)};
}
// Joins pieces into a file by hand, so that a length can disagree with the bytes after it. A file
// is a length and an image, twice over.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Every hostile file is refused with its message; nothing large is allocated for a length the file does not
// hold, and the slots are either left as they were or replaced by exactly S * S * 3 bytes.
TEST(PartTextureFilesTest, HostileFilesAreRefusedWithTheirMessages) {
  PartTextureFolder folder;
  const Bytes chest = CoordinatePng(512, 512, 1), head = CoordinatePng(256, 256, 1);
  Bytes cutPng = chest;
  // The image is halved before PartFile wraps it, so the image data itself ends early.
  cutPng.resize(cutPng.size() / 2);
  // In the messages, path0 stands for a refusal at the first image and path1 at the second.
  // Lengths with the top bit set are negative as signed 32-bit numbers (0xFFFFFFFF is -1) and end
  // in an exception instead of an error line, as does a name too short for a part.
  const Hostile cases[] = {
      {"first image too narrow", "abcdefg_chest", PartFile(CoordinatePng(256, 256, 1), chest), "path0",
       false},
      {"first image too low", "abcdefg_chest", PartFile(CoordinatePng(512, 1, 1), chest), "path0", false},
      {"second image too narrow", "abcdefg_chest", PartFile(chest, CoordinatePng(256, 256, 1)), "path1",
       true},
      {"second image too low", "abcdefg_chest", PartFile(chest, CoordinatePng(512, 511, 1)), "path1", true},
      // 20 bytes claiming 2^31 - 1: refused before anything is allocated for it.
      {"first length past the end", "abcdefg_head", Cat({Length(0x7FFFFFFF), Bytes(16, 0x89)}), "path0",
       false},
      {"second length past the end", "abcdefg_head",
       Cat({Length(static_cast<std::uint32_t>(head.size())), head, Length(0x7FFFFFFF), Bytes(8, 1)}), "path1",
       true},
      {"no second image", "abcdefg_head", Cat({Length(static_cast<std::uint32_t>(head.size())), head}),
       "path1", true},
      {"empty file", "abcdefg_head", {}, "path0", false},
      {"two bytes", "abcdefg_head", {7, 0}, "path0", false},
      {"no image", "abcdefg_head", PartFile(Bytes(300, 0x42), head), "path0", false},
      {"cut image", "abcdefg_chest", PartFile(cutPng, chest), "path0", false},
      {"no part of that name", "abcdefg_Chest", PartFile(chest, chest), "path0", false},
      {"top bit of the first length", "abcdefg_head", Cat({Length(0x80000000u), head}), "", false},
      {"top bit of the second length", "abcdefg_head",
       Cat({Length(static_cast<std::uint32_t>(head.size())), head, Length(0xFFFFFFFFu)}), "", true},
      {"short name", "abc", PartFile(head, head), "", false},
  };
  TextureCombiner combiner;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCombiner::initPartTexs();
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    const std::string lower = [&] {
      std::string s = c.material;
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return s;
    }();
    // The loader looks for the lower-cased name. For "abcdefg_Chest" the file is therefore found,
    // and the refusal comes from the part name, which keeps its case.
    folder.Write(lower + ".bytes", c.file);
    const auto& chestSlots = TextureCombiner::tempPartTex[0]->datas;
    const auto& headSlots = TextureCombiner::tempPartTex[3]->datas;
    const Bytes zeros512(512 * 512 * 3, 0), zeros256(256 * 256 * 3, 0);

    engine::LogCapture log;
    std::vector<std::shared_ptr<TextureData>> tds;
    // Read after the images and the zero buffers exist, so their memory is not charged to the
    // load.
    const long peakBefore = PeakKiB();
    // Starting from true means that a later false must have come from the call itself.
    bool loaded = true, threw = false;
    try {
      loaded = combiner.LoadTextureDataArray(Properties(2), *Named(c.material), tds);
    } catch (const engine::Error&) {
      threw = true;
    }
    // The limit is 64 MiB. A buffer of 2 GiB would raise the peak by about 32 times as much.
    EXPECT_LT(PeakKiB() - peakBefore, 64 * 1024) << "a claimed length was allocated";
    EXPECT_EQ(tds.size(), 2u) << "the array is set before the file is read";

    if (*c.message == '\0') {
      EXPECT_TRUE(threw);
    } else {
      EXPECT_FALSE(threw);
      EXPECT_FALSE(loaded);
      const std::string path = (folder.Folder() / (lower + ".bytes")).string();
      EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.message) + ": " + path + " can't create."))
          << (log.Entries().empty() ? "" : log.Entries()[0].message);
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    // The name "abc" belongs to no part; it falls to the head slots, which must still be zero.
    const bool chestFile = lower.find("chest") != std::string::npos;
    const auto& slots = chestFile ? chestSlots : headSlots;
    const Bytes& zeros = chestFile ? zeros512 : zeros256;
    EXPECT_EQ(slots[1]->data, zeros) << "slot 1 is untouched";
    if (c.slot0Replaced) {
      // A false result or an exception does not mean that nothing changed: slot 0 and the first
      // entry already carry the new image.
      EXPECT_EQ(slots[0]->data, SlotReading(chestFile ? chest : head));
      EXPECT_EQ(tds[0], slots[0]);
    } else {
      EXPECT_EQ(slots[0]->data, zeros);
    }
  }
}

TEST(PartTextureFilesTest, NamesThatCannotNameAFileAndListsTooShortAreRefusedBeforeReading) {
  PartTextureFolder folder;
  // A valid file is in place, so the refusals below cannot be put down to an empty folder.
  folder.Write("abcdefg_head.bytes", CoordinatePartFile(256, 1));
  TextureCombiner combiner;
  std::vector<std::shared_ptr<TextureData>> tds;
  // Material names come with downloaded assets: none may reach a file outside the part-file folder.
  for (const char* name :
       {"../../etc/passwd", "abc/defg_head", "abcdefg\\head", "..", "ab..cdefgh", "", "_ui", "/abcdefg_head"})
    EXPECT_THROW(combiner.LoadTextureDataArray(Properties(2), *Named(name), tds), engine::ArgumentError)
        << name;
  // The explicit length 12 keeps the zero byte and the "head" after it. Built from the pointer
  // alone, the string would stop after seven characters.
  EXPECT_THROW(combiner.LoadTextureDataArray(Properties(2), *Named(std::string("abcdefg\0head", 12)), tds),
               engine::ArgumentError);
  // A well-formed name without a file gives a different exception type from a name that is
  // refused.
  EXPECT_THROW(combiner.LoadTextureDataArray(Properties(2), *Named("missing_head"), tds),
               engine::FileNotFoundError);
  // One property cannot take the second image: refused before the slots change.
  TextureCombiner::initPartTexs();
  EXPECT_THROW(combiner.LoadTextureDataArray(Properties(1), *Named("abcdefg_head"), tds),
               engine::ArgumentError);
  // The list has already been resized to the single property when the call throws, but the head
  // slot stays zero.
  EXPECT_EQ(tds.size(), 1u);
  EXPECT_EQ(TextureCombiner::tempPartTex[3]->datas[0]->data, Bytes(256 * 256 * 3, 0));
}

TEST(PartTextureFilesTest, ScratchBuffersAndTheSourceFolderRule) {
  TextureCombiner combiner;
  const auto rgb = combiner._createTemporaryTexture(16, 8, engine::TextureFormat::ARGB32, true);
  const auto rgba = combiner._createTemporaryTexture(4, 4, engine::TextureFormat::RGBA32, false);
  // This ARGB32 buffer has three bytes a pixel, 384 in all, and the RGBA32 one has four, 64 in
  // all. Code that walks a buffer should go by its size field and not by the format's name.
  EXPECT_EQ(rgb->size, 16 * 8 * 3);
  EXPECT_EQ(rgb->data, Bytes(16 * 8 * 3, 0));
  EXPECT_EQ(rgba->size, 4 * 4 * 4);
  EXPECT_EQ(combiner._temporaryTextures.size(), 2u);
  // Raised before the buffers are dropped, as the message expected below is written during that
  // call.
  combiner.LOG_LEVEL = Quillmore::Vorn::Core::KXLogLevel::debug;
  engine::LogCapture log;
  combiner._destroyTemporaryTextures();
  EXPECT_TRUE(combiner._temporaryTextures.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Destroying 2 temporary textures"));
  // The combiner's list and the caller share ownership, so emptying the list releases the
  // combiner's hold and leaves rgb's 384 bytes in place.
  EXPECT_EQ(rgb->data.size(), 16u * 8 * 3) << "a buffer still held elsewhere stays valid";

  // getPath builds on this value, so it has to be set before the calls. It is shared state and
  // stays changed after the test.
  engine::Device::Facts().dataPath = "/app";
  // Length decides the branch again: 5 characters go to Wings, 7 to Weapons, the others shown to
  // Players under their first seven characters. The L_hand name loses its side in the folder name.
  // Unlike getTextureData, a short name such as "ab" does not throw and is used whole.
  EXPECT_EQ(TextureCombiner::getPath("w1234"), "/app/Models/RoleModels/Wings/w1234/w1234.fbm/");
  EXPECT_EQ(TextureCombiner::getPath("wpn1234"), "/app/Models/RoleModels/Weapons/wpn1234/wpn1234.fbm/");
  EXPECT_EQ(TextureCombiner::getPath("abcdefg_L_hand"),
            "/app/Models/RoleModels/Players/abcdefg/abcdefg_hand.fbm/");
  EXPECT_EQ(TextureCombiner::getPath("abcdefg_head"),
            "/app/Models/RoleModels/Players/abcdefg/abcdefg_head.fbm/");
  EXPECT_EQ(TextureCombiner::getPath("ab"), "/app/Models/RoleModels/Players/ab/ab.fbm/");
}

}  // namespace
