#include "engine/platform/safe_name.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The one rule that every reader of outside names shares: update lists, archives, bundles, scripts and
// built-in resources agree on each of these.
TEST(SafeNameTest, NamesThatWouldLeaveTheirFolderAreRefused) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"lua/lua_logic.ormbund", true},
      {"ui/login.ab", true},
      {"a.b/c..d/e", true},  // dots inside a segment are fine
      {"...", true},
      {"界面/登录.ab", true},
      {"Logic/Game", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\windows", false},
      {"a\\b", false},
      {"..\\x", false},
      {"c:/x", false},
      {"C:\\x", false},
      {"a/b:stream", false},
      {"../x", false},
      {"..", false},
      {"a/../../x", false},
      {"a/..", false},
      {"a/./b", false},
      {"./a", false},
      {".", false},
      {"a//b", false},
      {"a/", false},
      {std::string("a\0b", 3), false},
      {"a\nb", false},
      {"a\tb", false},
      {"a\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(SafeNameTest, JoinsUnderTheRoot) {
  EXPECT_EQ(SafeJoin("/data/zr5/", "lua/x.ormbund"), "/data/zr5/lua/x.ormbund");
  EXPECT_EQ(SafeJoin("/data/zr5", "x"), "/data/zr5/x");
  EXPECT_EQ(SafeJoin("", "x"), "x");
  EXPECT_EQ(SafeJoin("/data/zr5/", "../x"), std::nullopt);
  EXPECT_EQ(SafeJoin("/data/zr5/", "a:b"), std::nullopt);
}

}  // namespace
}  // namespace engine
