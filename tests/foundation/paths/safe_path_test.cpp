#include "foundation/paths/safe_path.h"

#include <gtest/gtest.h>

#include "support/temp_package.h"

namespace Brimwick {
namespace {

// The rule itself is tested with engine/platform/safe_name.h; here only the data folder it joins with.
TEST(SafePathTest, JoinsUnderTheDataFolder) {
  zr5::test::TempPackage package;
  EXPECT_EQ(SafeDataPath("files.txt"), (package.PersistentPath() / "zr5" / "files.txt").string());
  EXPECT_EQ(SafeDataPath("lua/x.ormbund"), (package.PersistentPath() / "zr5" / "lua/x.ormbund").string());
  EXPECT_EQ(SafeDataPath("/abs"), std::nullopt);
  EXPECT_EQ(SafeDataPath("a\\..\\..\\x"), std::nullopt);
}

}  // namespace
}  // namespace Brimwick
