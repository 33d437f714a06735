/*
 * Tests path building, digests and web request creation in Util. Paths are put together from the
 * device facts and the AppConst switches, so the path tests set those globals first and their
 * fixture puts them back afterwards. Digest tests compare with known values or with a digest of
 * the same bytes in memory, and failures are read from the message of the engine::Error thrown.
 * The request tests check which schemes are taken and run one real exchange against a local TLS
 * server.
 */
#include "foundation/util.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "foundation/app_const.h"
#include "foundation/md5.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"
#include "support/test_certificates.h"

namespace Brimwick {
namespace {

using engine::Device;
using engine::RuntimePlatform;

// Gives the path tests fixed folders, so expected paths can be written as literals. Device and
// AppConst are global, hence the destructor restores what a test changed, also after a failed
// assertion.
class UtilPathTest : public ::testing::Test {
 protected:
  UtilPathTest() {
    Device::Facts().persistentDataPath = "/data/user/0/app/files";
    Device::Facts().dataPath = "/data/app/pkg";
  }
  ~UtilPathTest() override {
    Device::Reset();
    AppConst::BundleDebugMode = false;
    AppConst::LuaBundleMode = true;
  }
};

TEST_F(UtilPathTest, DataFolderAndTheJoinBelowIt) {
  EXPECT_EQ(Util::DataPath(), "/data/user/0/app/files/zr5/");
  struct Case {
    const char* path;
    const char* joined;
  };
  // A relative path is appended to the data folder and an absolute one comes back unchanged. Both
  // functions give the same join, for a directory as for a file.
  for (const Case& c :
       {Case{"lua/x.txt", "/data/user/0/app/files/zr5/lua/x.txt"}, Case{"/abs/file", "/abs/file"},
        Case{"", "/data/user/0/app/files/zr5/"}, Case{"dir/", "/data/user/0/app/files/zr5/dir/"}}) {
    EXPECT_EQ(Util::GetAssetPath(c.path), c.joined) << c.path;
    EXPECT_EQ(Util::GetAssetDirectory(c.path), c.joined) << c.path;
  }
}

TEST_F(UtilPathTest, PackagedContentRootByPlatform) {
  struct Case {
    RuntimePlatform platform;
    bool bundleDebug;
    const char* content;
  };
  // BundleDebugMode turns StreamingAssets into BundleDebug on Linux but makes no difference on
  // Android, whose content sits inside the package.
  const Case cases[] = {
      {RuntimePlatform::Android, false, "jar:file:///data/app/pkg!/assets/"},
      {RuntimePlatform::Android, true, "jar:file:///data/app/pkg!/assets/"},
      {RuntimePlatform::IPhonePlayer, false, "/data/app/pkg/Raw/"},
      {RuntimePlatform::LinuxPlayer, false, "/data/app/pkg/StreamingAssets/"},
      {RuntimePlatform::LinuxPlayer, true, "/data/app/pkg/BundleDebug/"},
  };
  for (const Case& c : cases) {
    Device::Facts().platform = c.platform;
    AppConst::BundleDebugMode = c.bundleDebug;
    EXPECT_EQ(Util::AppContentPath(), c.content) << static_cast<int>(c.platform) << " " << c.bundleDebug;
    // The packaged-content location of the resident bundles and archives has no platform test.
    EXPECT_EQ(Util::StreamingAssetsPath(), "jar:file:///data/app/pkg!/assets/");
  }
}

TEST_F(UtilPathTest, AndroidAppAssetsPathIsThePlatformFolderInThePackage) {
  EXPECT_EQ(Util::AppAssetsPath(), "jar:file:///data/app/pkg!/assets/Android");
}

// AppAssetsPath computes its value on the first call and repeats it, while AppContentPath follows
// the changed facts. The test before this one expects another first value, so both hold only if
// the kept value does not pass from one test to the other.
TEST_F(UtilPathTest, AppAssetsPathKeepsItsFirstValueForTheRun) {
  Device::Facts().platform = RuntimePlatform::LinuxPlayer;
  const std::string first = Util::AppAssetsPath();
  EXPECT_EQ(first, "/data/app/pkg/StreamingAssets/Android");
  AppConst::BundleDebugMode = true;
  Device::Facts().dataPath = "/elsewhere";
  EXPECT_EQ(Util::AppContentPath(), "/elsewhere/BundleDebug/");
  EXPECT_EQ(Util::AppAssetsPath(), first);
}

TEST_F(UtilPathTest, ScriptFolderFollowsTheBundleMode) {
  EXPECT_EQ(Util::LuaPath(), "/data/user/0/app/files/zr5/lua/");
  AppConst::LuaBundleMode = false;
  EXPECT_EQ(Util::LuaPath(), "/data/app/pkg/Brimwick/Lua/");
}

TEST_F(UtilPathTest, PlatformQuestions) {
  EXPECT_FALSE(Util::isIOS());
  EXPECT_FALSE(Util::isEditor());
  EXPECT_TRUE(Util::IsAndroid64bit());
  Device::Facts().pointerSize = 4;
  EXPECT_FALSE(Util::IsAndroid64bit());
}

TEST(UtilDigestTest, TextDigestsAreLowerCaseHex) {
  EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::md5("\xE4\xB8\xAD"), Quillmore::MD5::ComputeString("\xE4\xB8\xAD"));  // UTF-8 bytes
}

TEST(UtilDigestTest, FileDigestStreamsAcrossChunkBoundaries) {
  zr5::test::TempFolder folder;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Sizes sit one below, at and one above 1 MiB, and past three such blocks, where a reader
  // working in chunks meets a full, partial or empty last read.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 5}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + size) & 0xFF);
    const std::string file = folder.Write("f" + std::to_string(size), content).string();
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    EXPECT_EQ(Util::md5file(file), Quillmore::MD5::ComputeHashString(bytes)) << size;
  }
}

TEST(UtilDigestTest, FileDigestFailureCarriesTheUnderlyingMessage) {
  zr5::test::TempFolder folder;
  const std::string missing = (folder.Path() / "missing.bin").string();
  try {
    Util::md5file(missing);
    FAIL() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(std::string(e.what()), "md5file() fail, error:Could not find file " + missing);
  }
  try {
    // A folder exists but cannot be read as a file, so the message says read instead of find.
    Util::md5file(folder.Path().string());
    FAIL() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("md5file() fail, error:Could not read file ")) << e.what();
  }
}

// --- Web requests. ---

TEST(UtilWebRequestTest, MakesRequestsForHttpAndHttpsOnly) {
  // The scheme is matched without regard to case, and Url gives the address back as it was passed.
  for (const char* url :
       {"http://127.0.0.1/files.txt", "https://cdn.example/files.txt", "HTTPS://CDN.EXAMPLE/a"}) {
    auto request = Util::MakeWebRequest(url);
    ASSERT_NE(request, nullptr) << url;
    EXPECT_EQ(request->Url(), url);
    EXPECT_EQ(request->Method(), "GET");
  }
  for (const char* url :
       {"file:///sdcard/a.txt", "jar:file:///app.apk!/assets/a", "ftp://host/a", "no scheme", ""}) {
    EXPECT_EQ(Util::MakeWebRequest(url), nullptr) << url;
  }
}

TEST(UtilWebRequestTest, ACertificateThatFailsValidationFailsTheRequest) {
  zr5::test::TempFolder folder;
  auto certs = zr5::test::MakeTestCertificates(folder.Path());
  zr5::test::HttpTestServer server([](zr5::test::HttpExchange& x) { x.Respond(200, "unverified"); },
                                   zr5::test::TlsFiles{certs.selfSignedCertificate, certs.selfSignedKey});
  // The server's certificate is self-signed and not added as an extra CA, so the handshake has to
  // fail before the 200 body reaches the caller.
  auto request = Util::MakeWebRequest(server.Url());
  ASSERT_NE(request, nullptr);
  try {
    request->GetResponse();
    FAIL() << "no error";
  } catch (const engine::HttpError& e) {
    EXPECT_EQ(e.Kind(), engine::HttpErrorKind::TrustFailure);
  }
}

}  // namespace
}  // namespace Brimwick
