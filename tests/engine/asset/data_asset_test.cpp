/*
 * Makes typed data assets from JSON that names a type and its fields, both through a bundle and
 * directly from text. The two test types describe their fields to the type registry, which must
 * know them before a text can name them, so the fixture registers them first. A type may also look
 * up other assets of its bundle once its fields are filled in. Mistakes in single fields are
 * logged and skipped, while a wrong overall shape or type throws.
 */
#include "engine/asset/data_asset.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {
namespace {

class Tuning : public DataAsset {
  ZR5_TYPE(Tuning, DataAsset, "Test.Tuning")
 public:
  // Ties the keys used in the JSON to the members, so renaming a key here breaks existing texts.
  static void Describe(TypeBuilder<Tuning>& t) {
    t.Field("speed", &Tuning::speed).Field("names", &Tuning::names).Field("tint", &Tuning::tint);
  }
  // The default is visible in results: it stays when the text gives no usable speed.
  float speed = 1;
  std::vector<std::string> names;
  Color tint;
};

// Names a text entry of its bundle by a field.
class Captioned : public DataAsset {
  ZR5_TYPE(Captioned, DataAsset, "Test.Captioned")
 public:
  static void Describe(TypeBuilder<Captioned>& t) { t.Field("caption", &Captioned::caption); }
  std::string caption;
  std::shared_ptr<TextAsset> captionText;

 protected:
  // Needs the caption field to be set already, as it is the name looked up. Throwing here makes
  // the whole load fail, and the text in what tells which asset was concerned.
  void ResolveAssets(const AssetLookup& assets, const std::string& what) override {
    // The cast gives null both for a missing asset and for one that is not text, so one check
    // covers the two.
    captionText = std::dynamic_pointer_cast<TextAsset>(assets(caption));
    if (!captionText) throw FormatError(what + ": no caption " + caption);
  }
};

class DataAssetTest : public ::testing::Test {
 protected:
  // Runs before every test, so the same types are registered repeatedly; this is accepted, unlike
  // a second decoder for one asset type.
  void SetUp() override {
    TypeRegistry::Register<Tuning>();
    TypeRegistry::Register<Captioned>();
  }
  void TearDown() override { Bundle::UnloadAll(true); }
};

TEST_F(DataAssetTest, MakesTheNamedTypeWithItsFields) {
  const std::string text = R"({"type": "Test.Tuning", "fields": {"speed": 2.5, "names": ["a", "b"],
                                                                 "tint": [1, 0, 0]}})";
  BundleWriter w("data.ab");
  w.Add("assets/res/config/tuning.asset", AssetType::Data, std::string_view(text));
  w.Add("assets/res/config/plain.asset", AssetType::Data, std::string_view("{}"));
  Handle<Bundle> b = Bundle::LoadFromMemory(w.Finish());
  auto tuning = b->LoadAsset<Tuning>("tuning");
  ASSERT_TRUE(tuning);
  EXPECT_EQ(tuning->Name(), "tuning");
  EXPECT_FLOAT_EQ(tuning->speed, 2.5f);
  EXPECT_EQ(tuning->names, (std::vector<std::string>{"a", "b"}));
  // Three numbers suffice for a color; alpha then becomes 1.
  EXPECT_EQ(tuning->tint, Color(1, 0, 0, 1));
  EXPECT_EQ(tuning->Text(), text);
  auto plain = b->LoadAsset<DataAsset>("plain");
  ASSERT_TRUE(plain);
  // An empty object names no type and yields the base DataAsset.
  EXPECT_EQ(plain->GetType().FullName(), "Engine.DataAsset");
}

TEST_F(DataAssetTest, ATypeTakesTheAssetsItsFieldsNameFromItsOwnBundle) {
  BundleWriter w("captions.ab");
  w.Add("assets/res/hello.txt", AssetType::Text, std::string_view("hello"));
  // The caption "hello" finds hello.txt by its file name without the extension, by the same rule
  // as other loads.
  w.Add("assets/res/good.asset", AssetType::Data,
        std::string_view(R"({"type": "Test.Captioned", "fields": {"caption": "hello"}})"));
  w.Add("assets/res/bad.asset", AssetType::Data,
        std::string_view(R"({"type": "Test.Captioned", "fields": {"caption": "missing"}})"));
  Handle<Bundle> b = Bundle::LoadFromMemory(w.Finish());
  auto good = b->LoadAsset<Captioned>("good");
  ASSERT_TRUE(good);
  ASSERT_TRUE(good->captionText);
  EXPECT_EQ(good->captionText->Text(), "hello");
  LogCapture log;
  // The exception from resolving does not reach the caller of LoadAsset: it is logged and the
  // result is none.
  EXPECT_FALSE(b->LoadAsset<Captioned>("bad"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no caption missing"));
  EXPECT_NO_THROW(DataAsset::FromText(R"({"type": "Test.Captioned", "fields": {"caption": "x"}})", "loose"))
      << "outside a bundle nothing is resolved";
}

TEST_F(DataAssetTest, SkipsFieldsThatDoNotFitAndRefusesUnknownTypes) {
  LogCapture log;
  // The type is found by its short name, without "Test.". The text for speed and the unknown
  // weight are each logged, and names is still filled in.
  auto t = DataAsset::FromText(
      R"({"type": "Tuning", "fields": {"speed": "fast", "weight": 3, "names": ["x"]}})", "data \"t\"");
  auto tuning = std::dynamic_pointer_cast<Tuning>(t);
  ASSERT_TRUE(tuning);
  EXPECT_FLOAT_EQ(tuning->speed, 1) << "unchanged";
  EXPECT_EQ(tuning->names, (std::vector<std::string>{"x"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Test.Tuning.speed"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no field \"weight\""));

  // Unlike a bad field, these leave no usable object to return, so FromText throws to its direct
  // caller instead of logging.
  for (const char* bad : {"[1]", "{\"type\": 3}", "{\"type\": \"Nope.Absent\"}",
                          "{\"type\": \"Engine.Transform\"}", "{\"fields\": []}", "{\"extra\": 1}"})
    EXPECT_THROW(DataAsset::FromText(bad, "data"), FormatError) << bad;
}

}  // namespace
}  // namespace engine
