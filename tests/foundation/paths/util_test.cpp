/*
 * Checks the static helpers of Util: folder paths, digests, number conversion, small values, scene
 * and model changes, and web requests. Many answers depend on process-wide state, namely the
 * Device facts, the AppConst flags, the shared random generator and the engine's scene, so a test
 * sets that state first, calls Util and compares the result. The path and scene fixtures clean up
 * after each of their tests, while the plain tests that write Device facts call Device::Reset
 * themselves. Scene tests build a small tree of objects, run a helper on it and read back layers,
 * renderers or materials.
 */
#include "foundation/paths/util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "foundation/config/app_const.h"
#include "foundation/crypto/md5.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"
#include "support/test_certificates.h"

namespace Brimwick {
namespace {

using engine::Device;
using engine::RuntimePlatform;

// Device facts and AppConst flags outlive a single test, so the destructor puts them back, also
// after a test that stopped at a failed assertion. A test in this fixture may therefore change a
// fact or one of these two flags and leave it.
class UtilPathTest : public ::testing::Test {
 protected:
  // The expected paths below start from these two folders: persistentDataPath carries the data
  // folder and dataPath the packaged content. The platform is left at its default, which the tests
  // that never set it expect to give Android paths.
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
  // A relative name is appended to the data folder, while a name starting with a slash comes back
  // untouched. An empty name gives the folder itself with its final slash, and dir/ keeps the
  // slash it came with. Both functions must agree on all four.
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
  // BundleDebugMode matters for the Linux player, where it swaps StreamingAssets for BundleDebug,
  // and changes nothing on Android, whose content lies inside the package and needs a jar URL.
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
  // The expected text holds only while no earlier call has fixed the path for another platform or
  // folder, since the value is kept once it is worked out. It is the packaged content root plus
  // the platform folder name, without a final slash.
  EXPECT_EQ(Util::AppAssetsPath(), "jar:file:///data/app/pkg!/assets/Android");
}

TEST_F(UtilPathTest, AppAssetsPathKeepsItsFirstValueForTheRun) {
  Device::Facts().platform = RuntimePlatform::LinuxPlayer;
  const std::string first = Util::AppAssetsPath();
  EXPECT_EQ(first, "/data/app/pkg/StreamingAssets/Android");
  // The flag and the folder both change after the first call. AppContentPath follows at once,
  // which shows that the new values took effect; without that line, an unchanged AppAssetsPath
  // would not prove that the first value was kept.
  AppConst::BundleDebugMode = true;
  Device::Facts().dataPath = "/elsewhere";
  EXPECT_EQ(Util::AppContentPath(), "/elsewhere/BundleDebug/");
  EXPECT_EQ(Util::AppAssetsPath(), first);
}

TEST_F(UtilPathTest, ScriptFolderFollowsTheBundleMode) {
  EXPECT_EQ(Util::LuaPath(), "/data/user/0/app/files/zr5/lua/");
  // With the flag off, scripts come from a folder under dataPath instead of the data folder. The
  // fixture sets the flag back to true, which the first expectation relies on.
  AppConst::LuaBundleMode = false;
  EXPECT_EQ(Util::LuaPath(), "/data/app/pkg/Brimwick/Lua/");
}

TEST_F(UtilPathTest, PlatformQuestions) {
  EXPECT_FALSE(Util::isIOS());
  EXPECT_FALSE(Util::isEditor());
  EXPECT_TRUE(Util::IsAndroid64bit());
  // The answers above rest on the default facts. A pointer size of 4 bytes flips the last one, so
  // the width comes from the device facts and not from how the test itself was built.
  Device::Facts().pointerSize = 4;
  EXPECT_FALSE(Util::IsAndroid64bit());
}

TEST(UtilDigestTest, TextDigestsAreLowerCaseHex) {
  // The first two digests are fixed literals, so a mistake shared by Util and the MD5 class would
  // still show. The third only checks that both agree on one three-byte character.
  EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::md5("\xE4\xB8\xAD"), Quillmore::MD5::ComputeString("\xE4\xB8\xAD"));  // UTF-8 bytes
}

TEST(UtilDigestTest, FileDigestStreamsAcrossChunkBoundaries) {
  zr5::test::TempFolder folder;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // The sizes sit on the edges of a reader that works in 1 MiB chunks: an empty file, a single
  // byte, one byte short of a chunk, exactly one chunk, a chunk plus one byte, and three chunks
  // with a tail of 5.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 5}) {
    std::string content(size, '\0');
    // Bytes step by 131 modulo 256 and start at the low byte of the size, so neighbours differ.
    // For a size of 1 MiB - 1 the first two are 0xFF and 0x82, because 131 + 255 = 386 and 386 -
    // 256 = 130.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + size) & 0xFF);
    const std::string file = folder.Write("f" + std::to_string(size), content).string();
    // The expected digest is taken over the whole content in one call, so it does not depend on
    // any chunking.
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    EXPECT_EQ(Util::md5file(file), Quillmore::MD5::ComputeHashString(bytes)) << size;
  }
}

TEST(UtilDigestTest, FileDigestFailureCarriesTheUnderlyingMessage) {
  zr5::test::TempFolder folder;
  const std::string missing = (folder.Path() / "missing.bin").string();
  try {
    Util::md5file(missing);
    // Reached only when md5file returns normally. FAIL also leaves the test at once, so the folder
    // case below does not run after it.
    FAIL() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(std::string(e.what()), "md5file() fail, error:Could not find file " + missing);
  }
  try {
    // A folder exists but cannot be read as a file, which takes the second error path. Only the
    // start of the message is compared, because the text after it is not fixed here.
    Util::md5file(folder.Path().string());
    FAIL() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("md5file() fail, error:Could not read file ")) << e.what();
  }
}

// ---- conversions and small values ----

TEST(UtilConversionTest, IntRoundsHalvesToEvenAndParsesDecimalTexts) {
  struct Case {
    engine::Value value;
    int expected;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. By the same rule
  // -2147483648.5 becomes -2147483648, which still fits. Text may have blanks around it, a plus
  // sign and leading zeros, and 0012 is read as decimal 12, not as octal. Null counts as 0.
  const Case cases[] = {
      {2.5, 2},     {3.5, 4},       {-2.5, -2}, {-3.5, -4},
      {2.4999, 2},  {0.5f, 0},      {1.5f, 2},  {-2147483648.5, std::numeric_limits<int>::min()},
      {"42", 42},   {" -7 \t", -7}, {"+8", 8},  {"0012", 12},
      {nullptr, 0}, {true, 1},      {false, 0}, {5, 5},
  };
  for (const Case& c : cases) {
    // The cases mix numbers, text, null and booleans, so a failure names the type of the value at
    // fault.
    SCOPED_TRACE(c.value.TypeName());
    EXPECT_EQ(Util::Int(c.value), c.expected);
    EXPECT_EQ(Util::Long(c.value), c.expected);
  }
}

TEST(UtilConversionTest, IntAndLongRefuseWhatDoesNotConvert) {
  // Text must be one whole decimal integer. A fraction is refused here although the number 2.5
  // converts, and so are blanks alone, a second sign, inner blanks, a hexadecimal prefix and an
  // exponent.
  for (const char* text : {"2.5", "abc", "", "  ", "+-1", "--1", "1 2", "0x10", "1e3"}) {
    EXPECT_THROW(Util::Int(text), engine::FormatError) << '"' << text << '"';
    EXPECT_THROW(Util::Long(text), engine::FormatError) << '"' << text << '"';
  }
  // Out of the 32-bit range, after rounding.
  for (const engine::Value& v :
       {engine::Value(2147483647.5), engine::Value(2147483648.0), engine::Value(-2147483649.0),
        engine::Value(std::int64_t{3000000000}), engine::Value("2147483648"), engine::Value(std::nan("")),
        engine::Value(engine::Vector3(1, 2, 3))}) {
    // ArgumentError, unlike FormatError, means the value was readable but has no place in the
    // result type. 2147483647.5 rounds to the even 2147483648, one above the largest int. NaN and
    // a vector are refused in the same way.
    EXPECT_THROW(Util::Int(v), engine::ArgumentError) << v.TypeName();
  }
  // The same value was refused by Int just above. Long accepts text up to both ends of the 64-bit
  // range and refuses the first number beyond the upper one.
  EXPECT_EQ(Util::Long(std::int64_t{3000000000}), 3000000000);
  EXPECT_EQ(Util::Long("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Util::Long("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(Util::Long("9223372036854775808"), engine::ArgumentError);
  // 9.3e18 lies above 2^63, which is about 9.22e18, so the range must be checked before the double
  // is turned into an integer.
  EXPECT_THROW(Util::Long(9.3e18), engine::ArgumentError);
  EXPECT_THROW(Util::Long(engine::Value::List{}), engine::ArgumentError);
}

TEST(UtilConversionTest, FloatRoundsTheFloatValueToTwoDecimalsInDoublePrecision) {
  struct Case {
    engine::Value value;
    float expected;
  };
  // The value is narrowed to float, multiplied by 100 and rounded in double, then divided again.
  // So 0.125 gives 12.5, then 12, then 0.12, while 0.375 gives 37.5, then 38, then 0.38. Narrowing
  // comes first, which is why the number 1e300 turns into infinity instead of an error.
  const Case cases[] = {
      // The float nearest 1.005 lies below it, so the half is never reached.
      {1.005, 1.0f},
      {-1.005, -1.0f},
      {2.675, 2.67f},
      {0.015, 0.01f},
      // Exact halves go to the even neighbour.
      {0.125, 0.12f},
      {0.375, 0.38f},
      {1.0 / 3.0, 0.33f},
      {"3.14159", 3.14f},
      {" 2.5e1 ", 25.0f},
      {"-.125", -0.12f},
      {"1e-50", 0.0f},
      {7, 7.0f},
      {true, 1.0f},
      {nullptr, 0.0f},
      // Magnitudes from 1e16 up have no decimals to round.
      {1e17, 1e17f},
      {1e300, std::numeric_limits<float>::infinity()},
      {-1e300, -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.TypeName());
    EXPECT_EQ(Util::Float(c.value), c.expected);
  }
  // The words inf and nan are refused although common C parsers accept them, and a comma does not
  // count as a decimal point.
  for (const char* text : {"abc", "", "inf", "nan", "1.2.3", "+-1", "1,5"}) {
    EXPECT_THROW(Util::Float(text), engine::FormatError) << '"' << text << '"';
  }
  // Text beyond the float range is an error, whereas the number 1e300 above becomes infinity. Text
  // too small for a float, such as 1e-50, gives 0.
  EXPECT_THROW(Util::Float("1e50"), engine::ArgumentError);
  EXPECT_THROW(Util::Float(engine::Color::Red), engine::ArgumentError);
}

TEST(UtilSmallValuesTest, RandomDrawsFromTheEngineGenerator) {
  // Both generators start from the same seed and must be asked for the same kinds of draw in the
  // same order. One extra draw by Util, or the two calls swapped on one side, would put the
  // sequences out of step.
  engine::Random::Shared().InitState(1234);
  engine::Random reference(1234);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Util::Random(0, 10), reference.Range(0, 10));
    EXPECT_EQ(Util::Random(-1.5f, 2.5f), reference.Range(-1.5f, 2.5f));
  }
  // An empty range returns its lower bound instead of failing.
  EXPECT_EQ(Util::Random(5, 5), 5);
}

TEST(UtilSmallValuesTest, UidIsTheTextAfterTheLastUnderscore) {
  struct Case {
    const char* uid;
    const char* expected;
  };
  // The cut is made at the last underscore, so 12_34_567 gives 567 and not 34_567. Text without an
  // underscore comes back whole, and a trailing underscore leaves an empty text.
  for (const Case& c :
       {Case{"12_34_567", "567"}, Case{"abc", "abc"}, Case{"abc_", ""}, Case{"_x", "x"}, Case{"", ""}}) {
    EXPECT_EQ(Util::Uid(c.uid), c.expected) << c.uid;
  }
}

TEST(UtilSmallValuesTest, GetTimeIsMillisecondsOfTheSystemClock) {
  using namespace std::chrono;
  // The call is held between two readings of the same clock, cut to whole milliseconds in the same
  // way. All three may fall into one millisecond, so the comparisons allow equality. They hold as
  // long as the system clock is not set back in between.
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t now = Util::GetTime();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(UtilSmallValuesTest, GetFileTextReadsTheWholeFileWithoutItsByteOrderMark) {
  zr5::test::TempFolder folder;
  // The three bytes EF BB BF are dropped, while the line break inside the text stays and none is
  // added at the end. The l of line1 also ends the last hexadecimal escape; a letter from a to f
  // there would be taken into it.
  EXPECT_EQ(Util::GetFileText(folder.Write("a.txt", "\xEF\xBB\xBFline1\nline2").string()), "line1\nline2");
  EXPECT_EQ(Util::GetFileText(folder.Write("empty.txt", "").string()), "");
  EXPECT_THROW(Util::GetFileText((folder.Path() / "missing.txt").string()), engine::FileNotFoundError);
}

TEST(UtilSmallValuesTest, ReachabilityComesFromTheDevice) {
  struct Case {
    engine::Reachability reachability;
    bool available;
    bool wifi;
  };
  // The defaults have to be read before the loop below writes the fact.
  EXPECT_TRUE(Util::NetAvailable()) << "a local area network by default";
  EXPECT_TRUE(Util::IsWifi());
  // A carrier connection counts as available but not as wifi, so the two answers differ in that
  // case alone.
  for (const Case& c :
       {Case{engine::Reachability::None, false, false}, Case{engine::Reachability::Carrier, true, false},
        Case{engine::Reachability::LocalAreaNetwork, true, true}}) {
    Device::Facts().networkReachability = c.reachability;
    EXPECT_EQ(Util::NetAvailable(), c.available) << static_cast<int>(c.reachability);
    EXPECT_EQ(Util::IsWifi(), c.wifi) << static_cast<int>(c.reachability);
  }
  Device::Reset();
  EXPECT_EQ(Util::CheckRuntimeFile(), 0);
}

TEST(UtilSmallValuesTest, DeviceIdentifierStringIsTheAbsoluteTextHash) {
  struct Case {
    // Held as std::string because two of the cases contain a zero byte, at which a plain C string
    // would end.
    std::string id;
    const char* expected;
  };
  const Case cases[] = {
      {"", "371857150"},
      {"00000000000000000000000000000000", "1657317118"},
      {"ab", "1093630535"},
      {"abc", "1099313834"},
      // A zero unit ends the walk.
      {std::string("ab\0cd", 5), "1093630535"},
      {std::string("a\0", 2), "372029373"},
      // A negative hash is given without its sign; units are UTF-16, a surrogate pair counting twice.
      {"\xC3\xA9t\xC3\xA9", "419720038"},
      {"x\xF0\x9D\x84\x9Ey", "905432651"},
      // An invalid byte counts as U+FFFD.
      {"\xFF", "372001873"},
      // The one hash without a positive counterpart keeps its sign.
      {"nz8rf5bd0e3vvi", "-2147483648"},
  };
  for (const Case& c : cases) {
    // The hash is taken from the fact at the time of the call, so each case takes effect without a
    // reset in between.
    Device::Facts().deviceUniqueIdentifier = c.id;
    EXPECT_EQ(Util::GetDeviceIdentifierString(), c.expected) << c.id;
  }
  // No fixture cleans up here, and the last identifier would otherwise stay for the tests that
  // follow.
  Device::Reset();
}

TEST(UtilLogTest, LogsAtTheThreeLevels) {
  // The capture has to exist before the messages are logged. Each check asks for level and text
  // together, so a message logged at the wrong level fails.
  engine::LogCapture capture;
  Util::Log("plain");
  Util::LogWarning("careful");
  Util::LogError("broken");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Log, "plain"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "careful"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "broken"));
}

// ---- curves ----

TEST(UtilCurveTest, BezierListHoldsTheCurvePointsAfterTheStart) {
  const engine::Vector3 a(0, 0, 0), b(1, 2, 0), c(2, 0, 4);
  // Four steps give four points. At t = 1/4 the weights are 9/16, 3/8 and 1/16, so x is 3/8 * 1 +
  // 1/16 * 2 = 0.5 and y is 3/8 * 2 = 0.75.
  const std::vector<engine::Vector3> points = Util::GetBeizerList(a, b, c, 4);
  ASSERT_EQ(points.size(), 4u);
  // (1-t)^2 a + 2(1-t)t b + t^2 c at t = 1/4, 1/2, 3/4, 1.
  EXPECT_EQ(points[0], engine::Vector3(0.5f, 0.75f, 0.25f));
  EXPECT_EQ(points[1], engine::Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(points[2], engine::Vector3(1.5f, 0.75f, 2.25f));
  // The components are compared one by one, so the check does not depend on how Vector3 defines
  // equality. Callers moving along the list must end on the target without a remainder.
  EXPECT_TRUE(points[3].x == c.x && points[3].y == c.y && points[3].z == c.z) << "the end point exactly";
  // t = 0 gives the start point, which the list itself leaves out.
  EXPECT_EQ(Util::CalculateCubicBezierPoint(0.0f, a, b, c), a);
  // A count of zero or less gives an empty list and never reaches a division by the count.
  EXPECT_TRUE(Util::GetBeizerList(a, b, c, 0).empty());
  EXPECT_TRUE(Util::GetBeizerList(a, b, c, -3).empty());
}

// ---- scene objects and models ----

class UtilSceneTest : public ::testing::Test {
 protected:
  // Tests in this group create objects and shaders under the same names, and one of them requires
  // that the gray shader is not registered yet, so nothing may carry over from one to the next.
  void TearDown() override { engine::Engine::Reset(); }

  // The shader may be null, which one test below uses for a material that has none.
  static std::shared_ptr<engine::Material> MaterialNamed(std::string name, engine::Shader* shader) {
    auto m = std::make_shared<engine::Material>(shader);
    m->SetName(std::move(name));
    return m;
  }
};

TEST_F(UtilSceneTest, ChildAndPeerFindByPathInactiveIncluded) {
  using engine::SceneObject;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = SceneObject::Create("A", root->GetTransform());
  SceneObject* b = SceneObject::Create("B", a->GetTransform());
  SceneObject* c = SceneObject::Create("C", root->GetTransform());
  // B is switched off to show that the search does not skip inactive objects.
  b->SetActive(false);
  EXPECT_EQ(Util::Child(root, "A/B"), b);
  EXPECT_EQ(Util::Child(root->GetTransform(), "A/B"), b);
  EXPECT_EQ(Util::Child(root, "C"), c);
  EXPECT_EQ(Util::Child(root, "B"), nullptr) << "paths start below the object";
  // The cast picks the overload, since a bare nullptr would fit both the object and the transform
  // version.
  EXPECT_EQ(Util::Child(static_cast<SceneObject*>(nullptr), "A"), nullptr);
  // Peer searches from the parent, so C is found next to A and the path is relative to root.
  EXPECT_EQ(Util::Peer(a, "C"), c);
  EXPECT_EQ(Util::Peer(b->GetTransform(), "B"), b);
  EXPECT_EQ(Util::Peer(root, "A"), nullptr) << "a root has no parent to look from";
  EXPECT_EQ(Util::Peer(static_cast<engine::Transform*>(nullptr), "A"), nullptr);
}

// Records the names of destroyed objects in the order in which they go. The list is static so that
// it can be read after the components themselves are gone, and its entries stay for the rest of
// the process.
class DestroyRecorder : public engine::Component {
  ZR5_TYPE(DestroyRecorder, engine::Component, "Test.DestroyRecorder")
 public:
  static inline std::vector<std::string> order;
  void OnDestroy() override { order.push_back(Name()); }
};

TEST_F(UtilSceneTest, ClearChildDestroysEveryChildLastFirstAtTheEndOfTheFrame) {
  using engine::SceneObject;
  SceneObject* root = SceneObject::Create("root");
  for (const char* name : {"c1", "c2", "c3"})
    SceneObject::Create(name, root->GetTransform())->AddComponent<DestroyRecorder>();
  // The grandchild hangs below c1 and goes together with it. Which of the two is recorded first is
  // left open, so the test compares only the first two entries and asks for at least three.
  SceneObject::Create("grandchild", root->GetTransform()->GetChild(0))->AddComponent<DestroyRecorder>();
  Util::ClearChild(root->GetTransform());
  EXPECT_EQ(root->GetTransform()->ChildCount(), 3) << "not before the end of the frame";
  // Destruction is only requested by ClearChild and carried out by this step. Code that counts
  // children right after the call still sees the old number.
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(root->GetTransform()->ChildCount(), 0);
  ASSERT_GE(DestroyRecorder::order.size(), 3u);
  EXPECT_EQ(DestroyRecorder::order[0], "c3");
  EXPECT_EQ(DestroyRecorder::order[1], "c2");
  EXPECT_TRUE(root->IsAlive());
  Util::ClearChild(nullptr);
}

TEST_F(UtilSceneTest, RecursiveSetLayerReachesEveryDescendant) {
  using engine::SceneObject;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = SceneObject::Create("A", root->GetTransform());
  SceneObject* b = SceneObject::Create("B", a->GetTransform());
  // An inactive object in the middle of the chain must stop neither its own change nor that of B
  // below it.
  a->SetActive(false);
  Util::RecursiveSetLayer(root->GetTransform(), 5);
  EXPECT_EQ(root->Layer(), 5);
  EXPECT_EQ(a->Layer(), 5);
  EXPECT_EQ(b->Layer(), 5);
  Util::RecursiveSetLayer(nullptr, 5);
}

TEST_F(UtilSceneTest, SortingOrderAndRenderQueueReachRenderersOfActiveObjectsOnly) {
  using engine::SceneObject;
  engine::Shader* shader = engine::Shader::Register("Test/Model");
  auto shared = MaterialNamed("body", shader);
  SceneObject* model = SceneObject::Create("model");
  auto* top = model->AddComponent<engine::MeshRenderer>();
  auto* skin =
      SceneObject::Create("skin", model->GetTransform())->AddComponent<engine::SkinnedMeshRenderer>();
  auto* hidden = SceneObject::Create("hidden", model->GetTransform())->AddComponent<engine::MeshRenderer>();
  hidden->GetSceneObject()->SetActive(false);
  // The casts give the list one element type, which it could not deduce from pointers to two
  // different renderer classes. All three renderers start with the same material, so a change made
  // to it directly would show on each.
  for (engine::Renderer* r : {static_cast<engine::Renderer*>(top), static_cast<engine::Renderer*>(skin),
                              static_cast<engine::Renderer*>(hidden)})
    r->SetSharedMaterials({shared});
  skin->SetEnabled(false);  // a disabled renderer on an active object still counts

  // Disabled and inactive are treated differently: the disabled skin renderer on an active object
  // gets the order, while the renderer on the inactive object keeps 0.
  Util::SetOrderInLayer(model, 12);
  EXPECT_EQ(top->sortingOrder, 12);
  EXPECT_EQ(skin->sortingOrder, 12);
  EXPECT_EQ(hidden->sortingOrder, 0);

  // The two renderers that are reached end up with materials of their own carrying queue 3000. The
  // hidden one still points to the shared material, whose queue stays at the geometry default.
  Util::SetModelRenderQ(model, 3000);
  EXPECT_EQ(top->GetSharedMaterial()->RenderQueue(), 3000);
  EXPECT_EQ(skin->GetSharedMaterial()->RenderQueue(), 3000);
  EXPECT_EQ(hidden->GetSharedMaterial(), shared);
  EXPECT_EQ(shared->RenderQueue(), engine::Shader::kGeometryQueue)
      << "the shared material itself is left alone";

  Util::SetOrderInLayer(nullptr, 1);
  Util::SetModelRenderQ(nullptr, 1);
}

TEST_F(UtilSceneTest, SetModelGraySwitchesShadersAndKeepsEachRenderQueue) {
  using engine::SceneObject;
  // Queues of their own, so a switch without the restore would show.
  engine::Shader* gray = engine::Shader::Register("Custom/BlackAndWhiteShader", {}, 2450);
  engine::Shader* toon = engine::Shader::Register("Toon/Version 5/Lite/Default", {"_MainColor"}, 2000);
  engine::Shader* other = engine::Shader::Register("Test/Other", {}, 2100);

  SceneObject* model = SceneObject::Create("model");
  auto* body = model->AddComponent<engine::SkinnedMeshRenderer>();
  auto custom = MaterialNamed("body", toon);
  // An explicit queue, unlike that of the second material, which follows its shader. Both kinds
  // have to survive the switch.
  custom->SetRenderQueue(3000);
  auto byShader = MaterialNamed("hair", toon);  // queue from its shader: 2000
  // The empty slot in the middle must be stepped over and kept, or the materials behind it would
  // move to the wrong part of the mesh.
  body->SetSharedMaterials({custom, nullptr, byShader});
  SceneObject* hiddenObject = SceneObject::Create("cloak", model->GetTransform());
  auto* hidden = hiddenObject->AddComponent<engine::SkinnedMeshRenderer>();
  hidden->SetSharedMaterials({MaterialNamed("cloak", other)});
  hiddenObject->SetActive(false);
  auto* plain = SceneObject::Create("prop", model->GetTransform())->AddComponent<engine::MeshRenderer>();
  plain->SetSharedMaterials({MaterialNamed("prop", toon)});

  // Each queue is read before the shader is replaced and written back afterwards. Without that,
  // the material that follows its shader would go from 2000 to the gray shader's 2450.
  Util::SetModelGray(model, true);
  std::vector<std::shared_ptr<engine::Material>> materials = body->GetSharedMaterials();
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_EQ(materials[0]->GetShader(), gray);
  EXPECT_EQ(materials[0]->RenderQueue(), 3000);
  EXPECT_EQ(materials[1], nullptr);
  EXPECT_EQ(materials[2]->GetShader(), gray);
  EXPECT_EQ(materials[2]->RenderQueue(), 2000);
  EXPECT_EQ(hidden->GetSharedMaterial()->GetShader(), gray) << "inactive renderers included";
  EXPECT_EQ(hidden->GetSharedMaterial()->RenderQueue(), 2100);
  EXPECT_EQ(plain->GetSharedMaterial()->GetShader(), toon) << "only skinned mesh renderers";
  EXPECT_EQ(custom->GetShader(), toon) << "the shared material itself is left alone";

  // Switching back does not bring back the shader a material had before; it sets the toon shader.
  // The cloak began with Test/Other and ends with toon, yet keeps its queue of 2100 instead of
  // taking 2000.
  Util::SetModelGray(model, false);
  EXPECT_EQ(body->GetSharedMaterials()[0]->GetShader(), toon);
  EXPECT_EQ(body->GetSharedMaterials()[0]->RenderQueue(), 3000);
  EXPECT_EQ(body->GetSharedMaterials()[2]->RenderQueue(), 2000);
  EXPECT_EQ(hidden->GetSharedMaterial()->GetShader(), toon);
  EXPECT_EQ(hidden->GetSharedMaterial()->RenderQueue(), 2100);
  Util::SetModelGray(nullptr, true);
}

TEST_F(UtilSceneTest, SetModelGrayRegistersItsShadersWhenNobodyHas) {
  // A precondition: with the gray shader already registered, the test could not show that
  // SetModelGray registers it.
  ASSERT_EQ(engine::Shader::Find("Custom/BlackAndWhiteShader"), nullptr);
  engine::SceneObject* model = engine::SceneObject::Create("model");
  auto* r = model->AddComponent<engine::SkinnedMeshRenderer>();
  r->SetSharedMaterial(MaterialNamed("body", nullptr));
  Util::SetModelGray(model, true);
  engine::Shader* gray = engine::Shader::Find("Custom/BlackAndWhiteShader");
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(r->GetSharedMaterial()->GetShader(), gray);
}

TEST_F(UtilSceneTest, ResetShaderColorPicksBodyOrWeaponColours) {
  using engine::Color;
  using engine::SceneObject;
  engine::Shader* toon = engine::Shader::Register("Toon/Version 5/Lite/Default", {"_MainColor"});
  struct Case {
    int r, g, b, wr, wg, wb;
    Color body, weapon;
  };
  const Color unset = Color::Clear;
  // Components are divided by 255, so 51 gives 0.2 and 102 gives 0.4. The red component decides
  // whether a group is applied: with 0 or a negative value the whole colour is skipped, even when
  // green and blue are 9 as in the last case.
  const Case cases[] = {
      {255, 51, 0, 0, 0, 0, Color(1.0f, 0.2f, 0.0f, 1.0f), unset},
      {0, 0, 0, 102, 255, 51, unset, Color(0.4f, 1.0f, 0.2f, 1.0f)},
      {255, 255, 255, 255, 0, 0, Color::White, Color::Red},
      {0, 9, 9, -1, 9, 9, unset, unset},
  };
  for (const Case& c : cases) {
    SceneObject* model = SceneObject::Create("model");
    auto* body = model->AddComponent<engine::SkinnedMeshRenderer>();
    body->SetSharedMaterial(MaterialNamed("hero_body", toon));
    SceneObject* weaponObject = SceneObject::Create("weapon", model->GetTransform());
    auto* weapon = weaponObject->AddComponent<engine::SkinnedMeshRenderer>();
    weapon->SetSharedMaterial(MaterialNamed("hero_weapon_01", toon));
    weaponObject->SetActive(false);  // inactive ones included
    // A renderer without any material has to be passed over.
    SceneObject::Create("bare", model->GetTransform())->AddComponent<engine::SkinnedMeshRenderer>();

    Util::ResetShaderColor(model, c.r, c.g, c.b, c.wr, c.wg, c.wb);
    EXPECT_EQ(body->GetSharedMaterial()->GetColor("_MainColor"), c.body) << c.r << " " << c.wr;
    EXPECT_EQ(weapon->GetSharedMaterial()->GetColor("_MainColor"), c.weapon) << c.r << " " << c.wr;
    // Removes the model at once instead of at the end of a frame. Each case also makes new
    // materials, so a colour from the case before cannot pass for a result.
    engine::DestroyImmediate(model);
  }
  Util::ResetShaderColor(nullptr, 1, 1, 1, 1, 1, 1);
}

TEST(UtilRenderTest, EnvironmentColourIsTheAmbientSkyColour) {
  Util::ResetEnvironmentColor(engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(engine::RenderSettings::AmbientSkyColor(), engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
  // These two calls only have to return when given null; nothing is checked after them.
  Util::ResetShader(nullptr);
  Util::AutoAdjustCameraRect(nullptr, 1, 1, 1, 1);
}

// --- Web requests. ---

TEST(UtilWebRequestTest, MakesRequestsForHttpAndHttpsOnly) {
  // The scheme is compared without regard to case, and the address is kept exactly as written. No
  // request is sent here.
  for (const char* url :
       {"http://127.0.0.1/files.txt", "https://cdn.example/files.txt", "HTTPS://CDN.EXAMPLE/a"}) {
    auto request = Util::MakeWebRequest(url);
    ASSERT_NE(request, nullptr) << url;
    EXPECT_EQ(request->Url(), url);
    EXPECT_EQ(request->Method(), "GET");
  }
  for (const char* url :
       {"file:///sdcard/a.txt", "jar:file:///app.apk!/assets/a", "ftp://host/a", "no scheme", ""}) {
    // An unsupported scheme gives null instead of an exception, so callers have to test the result
    // before using it.
    EXPECT_EQ(Util::MakeWebRequest(url), nullptr) << url;
  }
}

TEST(UtilWebRequestTest, ACertificateThatFailsValidationFailsTheRequest) {
  zr5::test::TempFolder folder;
  auto certs = zr5::test::MakeTestCertificates(folder.Path());
  // The handler would answer 200, so a request that accepted the self-signed certificate would
  // return normally and run into FAIL below.
  zr5::test::HttpTestServer server([](zr5::test::HttpExchange& x) { x.Respond(200, "unverified"); },
                                   zr5::test::TlsFiles{certs.selfSignedCertificate, certs.selfSignedKey});
  auto request = Util::MakeWebRequest(server.Url());
  ASSERT_NE(request, nullptr);
  try {
    request->GetResponse();
    FAIL() << "no error";
  } catch (const engine::HttpError& e) {
    // The kind is checked as well, because a refused connection would also raise an HttpError and
    // say nothing about the certificate.
    EXPECT_EQ(e.Kind(), engine::HttpErrorKind::TrustFailure);
  }
}

}  // namespace
}  // namespace Brimwick
