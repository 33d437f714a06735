/*
 * Checks how the text, image and raw image localizers change their widgets when their object first
 * becomes active, using bundles that SetUp writes to disk. Use sets the language and rebuilds the
 * text table, the builders put a widget and its localizer on an inactive object, and Show
 * activates it, so a test calls them in that order. Sprites and textures have a different width in
 * each bundle, so a measured width tells which bundle served the widget. The last tests create the
 * same components from a template and leave out the widget altogether.
 */
#include "ui/text/localization_components.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/asset/object_template.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/sprite.h"
#include "resources/asset_watchers.h"
#include "ui/text/localization_fixture.h"
#include "ui/text/localization_manager.h"

namespace {

using engine::SceneObject;
using Language = LocalizationManager::LanguageType;
using Json = nlohmann::json;

// The ZH_CN atlas draws 8-pixel sprites, the per-language atlases 16 (EN) and 24 (Default) pixels; the
// textures are as wide.
class LocalizationComponentsTest : public zr5::test::LocalizationFixture {
 protected:
  // The base SetUp creates the data folder that Bundles writes into, so it runs first. TC gets no
  // atlas or texture, and BLANK has a row with an empty cell; the tests use both as cases that
  // yield nothing.
  void SetUp() override {
    LocalizationFixture::SetUp();
    Bundles({SheetBundle(Json::array({{"TITLE", "标题"}, {"BLANK", ""}})),
             AtlasBundle("atlas/common", "icon", 8), AtlasBundle("multatlas/en/common", "icon", 16),
             AtlasBundle("multatlas/default/common", "icon", 24),
             TextureBundle("texture/bg", "Texture/bg.png", 8),
             TextureBundle("multtexture/en/bg", "MultTexture/EN/bg.png", 16)});
  }
  // InitLanguage fills the table for the language set at that moment, so the assignment has to
  // come first.
  static void Use(Language language) {
    LocalizationManager::curLanguage = language;
    LocalizationManager::InitLanguage();
  }

  // Each widget and its component on an inactive object, so the component is created when Show runs.
  struct TextPanel {
    SceneObject* object;
    engine::Text* text;
  };
  // `authored` is what stays visible when the lookup yields nothing, so the tests can tell an
  // untouched text from a replaced one.
  static TextPanel Text(const std::string& authored, const std::string& id) {
    SceneObject* object = SceneObject::Create("Label");
    object->SetActive(false);
    auto* text = object->AddComponent<engine::Text>();
    text->text = authored;
    auto* localized = object->AddComponent<LocalizationText>();
    localized->text = text;
    localized->languageID = id;
    return {object, text};
  }
  // `shown` is the sprite the image has before localization, null for an icon without one. The
  // same resName and atlas lead to "atlas/common" under ZH_CN and to "multatlas/en/common" under
  // EN.
  static engine::Image* Image(engine::Sprite* shown) {
    SceneObject* object = SceneObject::Create("Icon");
    object->SetActive(false);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = shown;
    auto* localized = object->AddComponent<LocalizationImage>();
    localized->image = image;
    localized->resName = "icon";
    localized->atlas = "common";
    return image;
  }
  // resPath keeps its extension and has no folder: "bg.png" is served from Texture/bg.png under
  // ZH_CN and from MultTexture/EN/bg.png under EN.
  static engine::RawImage* Raw(engine::Texture* shown) {
    SceneObject* object = SceneObject::Create("Picture");
    object->SetActive(false);
    auto* image = object->AddComponent<engine::RawImage>();
    image->texture = shown;
    auto* localized = object->AddComponent<LocalizationTexture>();
    localized->image = image;
    localized->resPath = "bg.png";
    return image;
  }
  static void Show(engine::Component* c) { c->GetSceneObject()->SetActive(true); }
  // A missing sprite counts as width 0, so a failed load appears as a wrong number rather than a
  // null access.
  static float Side(const engine::Image* image) { return image->sprite ? image->sprite->GetRect().width : 0; }
  static int Width(const engine::RawImage* image) { return image->texture ? image->texture->Width() : 0; }
};

// ZH_CN and Default both fill the table from the sheet, while TC and EN leave it empty, so even
// TITLE keeps its authored text there. BLANK is in the table, but its empty text is treated like a
// missing row.
TEST_F(LocalizationComponentsTest, ATextTakesItsRowOnlyWhenTheTableHasANonEmptyText) {
  struct Case {
    Language language;
    std::string id;
    std::string expected;
  };
  const Case cases[] = {
      {Language::ZH_CN, "TITLE", "标题"},     {Language::Default, "TITLE", "标题"},
      {Language::ZH_CN, "BLANK", "authored"}, {Language::ZH_CN, "MISSING", "authored"},
      {Language::ZH_CN, "", "authored"},      {Language::TC, "TITLE", "authored"},
      {Language::EN, "TITLE", "authored"},
  };
  for (const Case& c : cases) {
    Use(c.language);
    TextPanel panel = Text("authored", c.id);
    Show(panel.text);
    EXPECT_EQ(panel.text->text, c.expected) << LocalizationManager::GetCurLanguage() << " " << c.id;
  }
}

TEST_F(LocalizationComponentsTest, AnImageOutsideZhCnTakesTheLanguagesAtlasEvenWhenItGivesNothing) {
  Use(Language::EN);
  engine::Image* en = Image(nullptr);
  Show(en);
  EXPECT_EQ(Side(en), 16);
  // The watcher on the image's own object is the evidence that a load took place; the ZH_CN test
  // below uses its absence as evidence of none.
  EXPECT_NE(en->GetSceneObject()->GetComponent<Quillmore::TextureWatcher>(), nullptr)
      << "loaded for its object";

  Use(Language::Default);
  engine::Image* fallback = Image(nullptr);
  Show(fallback);
  EXPECT_EQ(Side(fallback), 24) << "Default has its own folder, not the ZH_CN atlas";

  // TC has no atlas: the image that showed a sprite shows none.
  Use(Language::TC);
  // Starting from the 16-pixel EN sprite matters: a null afterwards can only come from the failed
  // load being assigned over it.
  engine::Image* tc = Image(en->sprite.Get());
  engine::LogCapture log;
  Show(tc);
  EXPECT_EQ(tc->sprite.Get(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "multatlas/tc/common"));
}

TEST_F(LocalizationComponentsTest, AnImageUnderZhCnLoadsOnlyWhenItHasNoSprite) {
  Use(Language::EN);
  engine::Image* other = Image(nullptr);
  Show(other);
  // Without this sprite `shown` below would start empty, and the case of an image that already has
  // one would go untested.
  ASSERT_EQ(Side(other), 16);

  Use(Language::ZH_CN);
  engine::Image* empty = Image(nullptr);
  Show(empty);
  EXPECT_EQ(Side(empty), 8);
  // The EN sprite is one the ZH_CN atlas cannot give. A reload would replace it with the 8-pixel
  // one, so finding the same pointer shows that it was kept.
  engine::Image* shown = Image(other->sprite.Get());
  Show(shown);
  EXPECT_EQ(shown->sprite.Get(), other->sprite.Get());
  EXPECT_EQ(shown->GetSceneObject()->GetComponent<Quillmore::TextureWatcher>(), nullptr) << "nothing loaded";
}

TEST_F(LocalizationComponentsTest, ARawImageFollowsTheSameRulesWithTexturePaths) {
  Use(Language::EN);
  engine::RawImage* en = Raw(nullptr);
  Show(en);
  EXPECT_EQ(Width(en), 16);

  Use(Language::ZH_CN);
  engine::RawImage* empty = Raw(nullptr);
  Show(empty);
  EXPECT_EQ(Width(empty), 8);
  engine::RawImage* shown = Raw(en->texture.Get());
  Show(shown);
  EXPECT_EQ(Width(shown), 16) << "an existing texture stays";

  // No texture bundle exists for TC, so the load fails and the 16-pixel texture is replaced by
  // null, as with the sprites.
  Use(Language::TC);
  engine::RawImage* tc = Raw(en->texture.Get());
  Show(tc);
  EXPECT_EQ(tc->texture.Get(), nullptr) << "the load's nothing is assigned";
}

TEST_F(LocalizationComponentsTest, TemplatesNameTheComponentsAndCopiesApplyTheLanguageWhenMade) {
  Use(Language::EN);
  // The types are registered before the template is read, so that its "type" names have something
  // to refer to.
  RegisterLocalizationTypes();
  engine::ObjectTemplate panel = engine::ObjectTemplate::FromText("Panel", R"({
    "name": "Panel",
    "children": [
      { "name": "Title",
        "components": [ { "type": "Engine.UI.Text", "fields": { "text": "authored" } },
                        { "type": "LocalizationText",
                          "fields": { "text": { "ref": "Title", "component": "Engine.UI.Text" },
                                      "languageID": "TITLE" } } ] },
      { "name": "Icon",
        "components": [ { "type": "Engine.UI.Image" },
                        { "type": "LocalizationImage",
                          "fields": { "image": { "ref": "Icon", "component": "Engine.UI.Image" },
                                      "resName": "icon", "atlas": "common" } },
                        { "type": "LocalizationImageControl" } ] } ] })");
  engine::LogCapture log;
  SceneObject* copy = engine::Instantiate(*panel.Prototype());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(copy->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::Text>()->text,
            "authored")
      << "EN has no table";
  auto* icon = copy->GetTransform()->Find("Icon")->GetSceneObject();
  EXPECT_EQ(Side(icon->GetComponent<engine::Image>()), 16);
  EXPECT_NE(icon->GetComponent<LocalizationImageControl>(), nullptr);

  Use(Language::ZH_CN);
  // The same prototype now gives the table's text, where the first copy kept "authored". The
  // lookup therefore happens for each copy and leaves the template's own text unchanged.
  SceneObject* second = engine::Instantiate(*panel.Prototype());
  EXPECT_EQ(second->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::Text>()->text,
            "标题");
}

TEST_F(LocalizationComponentsTest, AComponentWithoutItsWidgetChangesNothingAndSaysSo) {
  Use(Language::EN);
  SceneObject* object = SceneObject::Create("Broken");
  object->SetActive(false);
  // The widget fields stay unset here, and both localizers sit on one object, so a single
  // activation has to produce both warnings.
  object->AddComponent<LocalizationImage>()->resName = "icon";
  object->AddComponent<LocalizationTexture>()->resPath = "bg.png";
  engine::LogCapture log;
  object->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "LocalizationImage on Broken: no Image to localize"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "LocalizationTexture on Broken: no RawImage"));
  // The null widget is noticed before it is used, so it ends in a warning and not in an exception.
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
}

}  // namespace
