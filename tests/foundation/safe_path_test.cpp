#include "foundation/safe_path.h"

#include <gtest/gtest.h>

#include <string>

namespace Brimwick {
namespace {

TEST(SafePathTest, AcceptsPlainNamesWithFolders) {
  for (const char* name : {"ui.ab", "scenes/level/10001_a.ab", "atlas/common-1.ab", "a..b", ".hidden/x.ab",
                           "name with spaces.ab", "\xE4\xB8\xAD\xE6\x96\x87.ab"}) {
    EXPECT_TRUE(SafePath::IsSafeName(name)) << name;
    EXPECT_EQ(SafePath::Join("/data/zr5/", name),
              std::optional<std::string>("/data/zr5/" + std::string(name)));
  }
}

TEST(SafePathTest, RefusesNamesThatCouldLeaveTheFolderOrMislead) {
  const std::string nul("a\0b.ab", 6);
  for (const std::string& name :
       {std::string(), std::string("/etc/passwd"), std::string("\\share\\x"), std::string("a\\b.ab"),
        std::string("c:x.ab"), nul, std::string("a\nb"), std::string("a\x7f"), std::string(".."),
        std::string("../x.ab"), std::string("a/../../x.ab"), std::string("a/./b.ab"), std::string("."),
        std::string("scenes/.."), std::string("x/..")}) {
    EXPECT_FALSE(SafePath::IsSafeName(name)) << name;
    EXPECT_EQ(SafePath::Join("/data/zr5/", name), std::nullopt) << name;
  }
}

TEST(SafePathTest, JoinsWithOneSeparator) {
  EXPECT_EQ(SafePath::Join("/data/zr5", "ui.ab"), std::optional<std::string>("/data/zr5/ui.ab"));
  EXPECT_EQ(SafePath::Join("/data/zr5/", "ui.ab"), std::optional<std::string>("/data/zr5/ui.ab"));
}

}  // namespace
}  // namespace Brimwick
