/*
 * Checks how GameVersion reads text, steps up and down, and compares. The constructor throws on
 * bad text, while CreateVersion falls back to a default. Comparison goes through one integer key,
 * so two different versions can be equal.
 */
#include "resources/download/game_version.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/temp_package.h"

namespace {

TEST(GameVersion, ParsesAndPrints) {
  GameVersion v("1.2.3");
  EXPECT_EQ(v.majorVersion, 1);
  EXPECT_EQ(v.assistantVersion, 2);
  EXPECT_EQ(v.bundleVersion, 3);
  EXPECT_EQ(v.BUNDLE_VERSION_MAX, 500);
  EXPECT_EQ(v.ToString(), "1.2.3");
  // Each part may have spaces around it and a sign, and whatever follows the third part is
  // ignored, even if it isn't a number.
  EXPECT_EQ(GameVersion(" 4 . +5 .-6.x").ToString(), "4.5.-6");
  EXPECT_EQ(GameVersion("7").ToString(), "7.0.0");
  EXPECT_EQ(GameVersion("7.8").ToString(), "7.8.0");
  for (const char* bad : {"", "a.1.1", "1..1", "99999999999.1.1", "1.2.3x"}) {
    EXPECT_THROW(GameVersion{bad}, engine::FormatError) << bad;
  }
}

TEST(GameVersion, CreateVersionKeepsThreePartsCompletesTwoAndDefaultsTheRest) {
  struct Case {
    const char* text;
    const char* version;
  };
  for (const Case& c :
       {Case{"1.2.3", "1.2.3"}, Case{"1.2", "1.2.0"}, Case{"1.2.3\n", "1.2.3"}, Case{"1.2\n", "1.2.0"},
        Case{"1.2.3.4", "1.0.0"}, Case{"", "1.0.0"}, Case{"abc", "1.0.0"}, Case{"v1.2.3", "1.0.0"},
        Case{"1.2.3\n\n", "1.0.0"}, Case{" 1.2.3", "1.0.0"}, Case{"1", "1.0.0"}}) {
    // CreateVersion is stricter about the form than the constructor: it turns down a leading
    // space, a single part or a fourth part. One newline at the end is allowed, two are not.
    EXPECT_EQ(GameVersion::CreateVersion(std::string_view(c.text)).ToString(), c.version) << c.text;
  }
}

TEST(GameVersion, VersionFileOrDefault) {
  zr5::test::TempFolder folder;
  engine::LogCapture log;
  auto file = folder.Write("version.txt", "3.4.5");
  EXPECT_EQ(GameVersion::CreateVersion(file.string(), "1.0.0").ToString(), "3.4.5");
  EXPECT_TRUE(log.Contains("Read version file: " + file.string() + ", 3.4.5"));
  // The default text is completed in the same way, so "2.1" becomes 2.1.0.
  EXPECT_EQ(GameVersion::CreateVersion((folder.Path() / "missing.txt").string(), "2.1").ToString(), "2.1.0");
}

TEST(GameVersion, StepsCarryAndBorrow) {
  struct Case {
    const char* from;
    bool up;
    const char* to;
  };
  for (const Case& c :
       {Case{"1.2.500", true, "1.3.0"}, Case{"1.10.500", true, "2.0.0"}, Case{"1.2.3", true, "1.2.4"},
        Case{"2.0.0", false, "1.10.500"}, Case{"1.3.0", false, "1.2.500"}}) {
    GameVersion v(c.from);
    // The last part runs from 0 to 500 and the middle one from 0 to 10. Going up from 1.10.500
    // carries through both to 2.0.0, and going down from there borrows back.
    c.up ? v.VersionIncrease() : v.VersionDecrease();
    EXPECT_EQ(v.ToString(), c.to) << c.from;
  }
}

TEST(GameVersion, KeyOrderingAndComparison) {
  // The key is 1 * 10 * 500 + 2 * 500 + 3 = 6003. By the same sum 1.2.500 and 1.3.0 both give
  // 6500, so they compare as equal.
  EXPECT_EQ(GameVersion("1.2.3").ToInt(), 6003);
  GameVersion low("1.2.3"), high("1.2.4"), sameKeyA("1.2.500"), sameKeyB("1.3.0");
  EXPECT_TRUE(low < high);
  EXPECT_TRUE(high >= low);
  EXPECT_TRUE(sameKeyA <= sameKeyB && sameKeyA >= sameKeyB);
  EXPECT_TRUE(sameKeyA.Equals(&sameKeyB));
  EXPECT_FALSE(low.Equals(nullptr));
  EXPECT_EQ(low.CompareTo(nullptr), -1);
  EXPECT_EQ(sameKeyA.CompareTo(&sameKeyB), 0);
  EXPECT_EQ(low.CompareTo(&high), -1);
  EXPECT_EQ(high.CompareTo(&low), 1);
  // Clone returns the object itself, so a change made through the result changes the original.
  EXPECT_EQ(&low.Clone(), &low);
}

}  // namespace
