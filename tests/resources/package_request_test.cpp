/*
 * Covers the mapping from package URLs to file paths and the delivery of a request, which Get
 * starts and a later engine step completes with bytes or an error text.
 */
#include "resources/package_request.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/temp_package.h"

namespace Quillmore {
namespace {

TEST(PackageRequestTest, PackageUrlsNameFilesBelowTheAssetsFolderOnly) {
  zr5::test::TempPackage package;
  const std::string root = package.PackagePath().string();
  const std::string jar = "jar:file://" + root + "!/assets/";
  EXPECT_EQ(PackageRequest::PathOf(jar + "Android/shader.ab"), root + "/assets/Android/shader.ab");
  EXPECT_EQ(PackageRequest::PathOf("file:///tmp/x.ab"), "/tmp/x.ab");
  EXPECT_EQ(PackageRequest::PathOf("/tmp/y.ab"), "/tmp/y.ab");
  // An empty path means refused: going up with "..", even in the middle, naming the assets folder
  // with no file, or naming another package.
  for (const std::string& refused : {jar + "../resources/crypto.txt", jar + "Android/../../x", jar,
                                     std::string("jar:file:///elsewhere!/assets/a.ab")})
    EXPECT_EQ(PackageRequest::PathOf(refused), "") << refused;
}

TEST(PackageRequestTest, TheBytesOrTheErrorArriveOnALaterFrame) {
  zr5::test::TempPackage package;
  package.Folder().Write("package/assets/Android/a.bin", "abc");
  const std::string jar = "jar:file://" + package.PackagePath().string() + "!/assets/Android/";
  auto found = PackageRequest::Get(jar + "a.bin");
  auto missing = PackageRequest::Get(jar + "b.bin");
  EXPECT_FALSE(found->IsDone());
  engine::Engine::Get().Step(0.1f);
  ASSERT_TRUE(found->IsDone());
  EXPECT_EQ(found->Error(), "");
  EXPECT_EQ(found->TakeBytes(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  ASSERT_TRUE(missing->IsDone());
  // The error text names the file that was not found.
  EXPECT_NE(missing->Error().find("b.bin"), std::string::npos);
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Quillmore
