/*
 * Checks which relative names are accepted and how accepted ones are joined to a folder. SafeJoin
 * and SafeDataPath give no value for a refused name, so callers must test the result.
 */
#include "foundation/safe_path.h"

#include <gtest/gtest.h>

#include "support/temp_package.h"

namespace Brimwick {
namespace {

TEST(SafePathTest, ListedNamesThatWouldLeaveTheirFolderAreRefused) {
  struct Case {
    // A std::string, because one name holds a zero byte in its middle.
    std::string name;
    bool safe;
  } cases[] = {
      {"lua/lua_logic.ormbund", true},
      {"ui/login.ab", true},
      {"a.b/c..d/e", true},  // dots inside a segment are fine
      {"", false},
      {"/etc/passwd", false},
      {"\\windows", false},
      {"a\\b", false},
      {"c:/x", false},
      {"../x", false},
      {"a/../../x", false},
      {"a/./b", false},
      {".", false},
      {"a//b", false},
      {"a/", false},
      {std::string("a\0b", 3), false},
      {"a\nb", false},
      {"a\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << c.name;
}

TEST(SafePathTest, JoinsUnderTheRoot) {
  // The separator is added only when the root lacks one.
  EXPECT_EQ(SafeJoin("/data/zr5/", "lua/x.ormbund"), "/data/zr5/lua/x.ormbund");
  EXPECT_EQ(SafeJoin("/data/zr5", "x"), "/data/zr5/x");
  EXPECT_EQ(SafeJoin("/data/zr5/", "../x"), std::nullopt);
  // Must exist before SafeDataPath is called, as the expected path lies in its folder.
  zr5::test::TempPackage package;
  EXPECT_EQ(SafeDataPath("files.txt"), (package.PersistentPath() / "zr5" / "files.txt").string());
  EXPECT_EQ(SafeDataPath("/abs"), std::nullopt);
}

}  // namespace
}  // namespace Brimwick
