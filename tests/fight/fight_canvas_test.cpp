/*
 * Writes a small asset bundle from JSON templates, shows pop-up labels through FightManager and
 * steps the engine to check where they stand, how their move, scale and fade chains run and when
 * they go back to the pool. Each test calls Templates first, which writes the files and makes the
 * bundle manager read them, and then Canvas, which creates the SkillDamage canvas and gives it a
 * frame to settle. A shown label is an item taken from the PopUpCache pool, and Out and Only read
 * it back from there. It returns when its chains end or when a test calls
 * PopUpTextAndImg::OnAllEnd.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/pool/spawn_pool.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fight/fight_lua.h"
#include "fight/fight_manager.h"
#include "fight/fight_types.h"
#include "fight/pop_up.h"
#include "fight/skill_damage.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "ui/panels/panel_manager.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;
using Json = nlohmann::json;

// A power of two is exact in binary floating point, so adding up frames brings no rounding error:
// 0.25 s is exactly 4 frames and 0.5 s exactly 8.
constexpr float kDt = 1.0f / 16;

// A label template: the item's lists and offset, which graphic its root carries ("" none) and whether it
// has the label component at all. Every label has a number text "num" and a damage-kind text "kind".
struct Label {
  // Index into SkillDamage::FontStringToPrefab. It decides the template's path, so labels in one
  // bundle need different values.
  int font = 0;
  // Copied into the PopUpGoScript component as it stands; LabelText then sets the label and
  // damageType references on top.
  Json fields = Json::object();
  std::string rootGraphic = "Engine.UI.Text";
  bool script = true;
  // Text the template's number starts with, for the kinds that ignore the text passed to the show
  // call.
  std::string ownText = "";
};

Json Rect(const std::string& name, Json components = Json::array()) {
  // The JSON library turns a braced list of pairs that each begin with a string into an object,
  // and other braced lists into arrays. Children are not part of the node yet; callers add them
  // under "children".
  return {{"name", name}, {"transform", {{"type", "Engine.UI.RectTransform"}}}, {"components", components}};
}

std::string FileOf(int font) {
  const std::string& path = SkillDamage::FontStringToPrefab[font];
  // Keeps what follows the last slash, so a path ending in common/StaticCanvas would give
  // StaticCanvas. Without a slash rfind returns npos, npos + 1 wraps to 0 and the whole path comes
  // back.
  return path.substr(path.rfind('/') + 1);
}

std::string LabelText(const Label& l) {
  Json components = Json::array();
  if (!l.rootGraphic.empty()) components.push_back({{"type", l.rootGraphic}});
  if (l.script) {
    Json fields = l.fields;
    // The references go by node name, so "num" and "kind" have to match the children added below,
    // and Num looks up "num" as well.
    fields["label"] = {{"ref", "num"}, {"component", "Engine.UI.Text"}};
    fields["damageType"] = {{"ref", "kind"}, {"component", "Engine.UI.Text"}};
    components.push_back({{"type", "PopUpGoScript"}, {"fields", fields}});
  }
  Json root = Rect(FileOf(l.font), components);
  // The extra brace level makes a list holding one component. With one level fewer the component
  // object itself would be passed where the list belongs.
  root["children"] = {Rect("num", {{{"type", "Engine.UI.Text"}, {"fields", {{"text", l.ownText}}}}}),
                      Rect("kind", {{{"type", "Engine.UI.Text"}}})};
  return root.dump();
}

std::string CanvasText() {
  Json root = Rect("StaticCanvas", {{{"type", "Engine.UI.Canvas"}}, {{"type", "Engine.UI.CanvasScaler"}}});
  root["children"] = {Rect("headinfopanel"), Rect("bloodtoppanel"), Rect("headinfopanel_item")};
  return root.dump();
}

class FightCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    // The templates name PopUpGoScript as text, so the fight's types are registered before any
    // template is loaded.
    RegisterFightTypes();
    engine::Screen::SetSize(720, 1280);
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    // An orthographic main camera at the origin: one world unit is one screen pixel, and the view's centre
    // is the screen's.
    SceneObject* eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // Half the height of the view: 1280 / 2 = 640 makes one unit one pixel. A change to the screen
    // size above needs the same change here, or the expected positions no longer hold.
    camera->orthographicSize = 640;
  }
  void TearDown() override {
    // The next test writes its own bundle under the same name, so the one loaded now has to go
    // first.
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }

  // The bundle "ui/fight.ab" with the canvas template (unless `withCanvas` is false) and these labels.
  void Templates(const std::vector<Label>& labels, bool withCanvas = true) const {
    engine::BundleWriter w("ui/fight.ab");
    std::string map;
    // Adds the template to the bundle and a line to the map that leads to it. The map's key is the
    // path in lower case without folder prefix and extension, so the canvas gets the line
    // prefab/gui/common/staticcanvas|ui/fight.ab|0.
    auto add = [&](const std::string& path, const std::string& text) {
      w.Add("assets/res/" + path + ".prefab", engine::AssetType::Template, text);
      map += engine::AsciiLower(path) + "|ui/fight.ab|0\n";
    };
    if (withCanvas) add("Prefab/Gui/common/StaticCanvas", CanvasText());
    for (const Label& l : labels) add(SkillDamage::FontStringToPrefab[l.font], LabelText(l));
    // With neither canvas nor labels, a placeholder keeps the bundle and the map from being empty.
    if (labels.empty() && !withCanvas) add("placeholder", Rect("placeholder").dump());
    Write("ui/fight.ab", w.Finish());
    engine::BundleWriter m("Android");
    // The manifest lists ui/fight.ab with an empty set of dependencies.
    m.Add("AssetBundleManifest", engine::AssetType::Manifest,
          engine::BundleManifest::ToText({{"ui/fight.ab", {}}}));
    Write("android.ab", m.Finish());
    package_.Folder().Write("persistent/zr5/bundlemap.txt", map);
    // The manager reads the map and the manifest from disk, so this comes after all the files are
    // written.
    Quillmore::AssetBundleManager& manager = *Quillmore::AssetBundleManager::Instance();
    manager.LoadAssetbundleMap();
    manager.LoadManifest();
  }

  // Builds the canvas and lets one frame place it on its camera.
  SkillDamage* Canvas() {
    SkillDamage* canvas = SkillDamage::Instance();
    Step();
    return canvas;
  }
  static FightManager& Fight() { return *FightManager::Instance(); }
  static Quillmore::PoolCache::CachePoolAsync* Pool() {
    // Null when the canvas could not be built. The first call makes the pool, so a test that looks
    // it up by name has to call this or show a label before.
    return SkillDamage::PopupCache::cache()->PopupPool();
  }
  static SceneObject* Panel() { return SkillDamage::Instance()->DamageTopPanel.Get(); }
  // The items the pool has out.
  static std::vector<SceneObject*> Out() {
    std::vector<SceneObject*> out;
    engine::SpawnPool* pool = engine::SpawnPools::Find("PopUpCache");
    // Until the first label is shown the pool may not exist, which counts as nothing being out.
    if (!pool) return out;
    for (const auto& [name, templates] : pool->TemplatePools())
      for (engine::Transform* t : templates->Spawned()) out.push_back(t->GetSceneObject());
    return out;
  }
  static SceneObject* Only() {
    const std::vector<SceneObject*> out = Out();
    // Null for none and also for more than one, so a test that expects its item here also notices
    // a label left over from an earlier step.
    return out.size() == 1 ? out[0] : nullptr;
  }
  static engine::Text* Num(SceneObject* item) {
    return item->GetTransform()->Find("num")->GetSceneObject()->GetComponent<engine::Text>();
  }
  static Vector3 Anchored(SceneObject* item) {
    // The cast relies on Rect, which gives each template node a RectTransform.
    return static_cast<engine::RectTransform*>(item->GetTransform())->AnchoredPosition3D();
  }
  static void Step(float dt = kDt) { engine::Engine::Get().Step(dt); }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    zr5::test::WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }

  // As a member it exists before SetUp creates the data folder and is still there when TearDown
  // unloads the bundles.
  zr5::test::TempPackage package_;
};

// Compares each axis on its own to within 0.001, since tweened positions are not exact. A miss is
// reported with the given text and the test goes on.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(FightCanvasTest, TheCanvasStandsOnTheUiCameraUnderTheMainUiRootWithItsPanelsAndPool) {
  Templates({});
  engine::Scenes::Register("Next", [] {});
  SkillDamage* damage = Canvas();
  ASSERT_TRUE(damage->DamageTopPanel);
  ASSERT_TRUE(damage->HeadInfoPanel);
  ASSERT_TRUE(damage->HeadInfoPanel_Item);
  EXPECT_EQ(damage->HeadInfoPanel->Name(), "headinfopanel");
  EXPECT_EQ(damage->HeadInfoPanel_Item->Name(), "headinfopanel_item");
  SceneObject* root = damage->DamageTopPanel->GetTransform()->Parent()->GetSceneObject();
  auto* canvas = root->GetComponent<engine::Canvas>();
  auto* scaler = root->GetComponent<engine::CanvasScaler>();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(scaler, nullptr);
  Brimwick::PanelManager& panels = *Brimwick::PanelManager::Instance();
  EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera.Get(), panels.uiCamera());
  EXPECT_EQ(canvas->sortingOrder, 0);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 10);
  EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution, engine::Vector2(720, 1280));
  // With the match at 1 the scale follows the height alone: 1280 / 1280 = 1, so one canvas unit is
  // one screen pixel. The position checks in the other tests count on this.
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1);
  EXPECT_EQ(root->Layer(), engine::Layers::NameToLayer("UI"));
  EXPECT_EQ(root->GetTransform()->Parent(), panels.MainUIRoot()->GetTransform());
  EXPECT_EQ(panels.staticCanvas.Get(), canvas);
  EXPECT_EQ(panels.GetDamagePanel(), damage->DamageTopPanel.Get());
  // The pool, made on first use, stands under the damage panel and is kept.
  ASSERT_NE(Pool(), nullptr);
  // Pool() has to come before the lookup by name, because it is what creates the pool.
  engine::SpawnPool* pool = Pool()->MainPool();
  ASSERT_EQ(engine::SpawnPools::Find("PopUpCache"), pool);
  EXPECT_EQ(pool->Group()->Parent(), damage->DamageTopPanel->GetTransform());
  EXPECT_TRUE(pool->KeepAcrossLoads());
  EXPECT_EQ(SkillDamage::PopupCache::owner(), damage->DamageTopPanel.Get());
  // One canvas for the run, across scene loads.
  engine::Scenes::Load("Next");
  // Gives the scene change time to happen before the canvas and the pool are looked at again.
  Steps(2);
  EXPECT_EQ(SkillDamage::Instance(), damage);
  EXPECT_TRUE(damage->DamageTopPanel);
  EXPECT_NE(engine::SpawnPools::Find("PopUpCache"), nullptr);
}

TEST_F(FightCanvasTest, WithoutTheCanvasTemplateThereAreNoPanelsAndNothingShows) {
  // The label's own template is present, so it is the lack of a canvas alone that keeps the labels
  // from showing.
  Templates({{.font = 0}}, false);
  SkillDamage* damage = Canvas();
  EXPECT_FALSE(damage->DamageTopPanel);
  EXPECT_FALSE(damage->HeadInfoPanel);
  EXPECT_EQ(Pool(), nullptr);
  Fight().ShowPopUpText("12", 0, nullptr, 1, 1);
  Fight().ShowFightPopUpText("12", 0, Vector3(0, 0, 10), 1, 1);
  Steps(2);
  EXPECT_EQ(engine::SpawnPools::Find("PopUpCache"), nullptr);
}

TEST_F(FightCanvasTest, ShowOperationsPlaceScaleAndLabelTheItem) {
  // Labels that stand still for the test's span: one long move step of height 0.
  const Json still = {{"moveTime", {100.0}}};
  Templates({{.font = 0, .fields = still},
             {.font = 6, .fields = still, .ownText = "MISS"},
             {.font = 10, .fields = still, .ownText = "BLOCK"},
             {.font = 7, .fields = still}});
  Canvas();
  // Stands under the damage panel as a separate object, so an item put on the panel instead of on
  // its given parent would be noticed.
  SceneObject* holder = SceneObject::Create("holder", Panel()->GetTransform());
  holder->AddComponent<engine::RectTransform>();

  struct Case {
    const char* what;
    std::function<void()> show;
    SceneObject* parent;
    // Expected anchored position. The lift is 70 for each unit of the argument before the scale: 2
    // gives 140, 0 gives none, and the world point at y 50 with a lift of 1 ends at 50 + 70 = 120.
    // The buff pop-up is passed 3 and yet stays at its point's y of 300.
    Vector3 at;
    std::string text;
    // Expected local scale on all three axes, from the scale argument.
    float factor;
    // Taken from the optional last argument and 1 without it. It is stored on the script and
    // leaves the item's scale as it was: the first case has a scale of 1.5 and a totalScale of 2.
    float totalScale;
  };
  const Case cases[] = {
      {"under a parent at POP_Y_OFFSET x 2",
       [&] { Fight().ShowPopUpText("-120", 0, holder->GetTransform(), 2, 1.5f, 2); },
       holder,
       {0, 140, 0},
       "-120",
       1.5f,
       2},
      {"no parent: the damage panel",
       [&] { Fight().ShowPopUpText("-5", 7, nullptr, 1, 1); },
       nullptr,
       {0, 70, 0},
       "-5",
       1,
       1},
      {"a world point with a lift",
       [&] { Fight().ShowFightPopUpText("+30", 0, Vector3(100, 50, 10), 1, 1); },
       nullptr,
       {100, 120, 0},
       "+30",
       1,
       1},
      {"a buff pop-up at the world point's UI point exactly",
       [&] { Fight().ShowFightBuffPop("up", 7, Vector3(-200, 300, 10), 3, 1, 1.25f); },
       nullptr,
       {-200, 300, 0},
       "up",
       1,
       1.25f},
      {"miss keeps its own content",
       [&] { Fight().ShowPopUpText("999", 6, nullptr, 0, 1); },
       nullptr,
       {0, 0, 0},
       "MISS",
       1,
       1},
      {"block keeps its own content",
       [&] { Fight().ShowFightPopUpText("999", 10, Vector3(0, 0, 10), 0, 1); },
       nullptr,
       {0, 0, 0},
       "BLOCK",
       1,
       1},
  };
  for (const Case& c : cases) {
    c.show();
    SceneObject* item = Only();
    ASSERT_NE(item, nullptr) << c.what;
    EXPECT_EQ(item->GetTransform()->Parent()->GetSceneObject(), c.parent ? c.parent : Panel()) << c.what;
    EXPECT_EQ(item->Layer(), engine::Layers::NameToLayer("UI")) << c.what;
    ExpectNear(Anchored(item), c.at, c.what);
    ExpectNear(item->GetTransform()->LocalScale(), Vector3(c.factor, c.factor, c.factor), c.what);
    EXPECT_EQ(Num(item)->text, c.text) << c.what;
    EXPECT_FLOAT_EQ(item->GetComponent<PopUpGoScript>()->totalScale, c.totalScale) << c.what;
    Step();
    ExpectNear(Anchored(item), c.at, std::string(c.what) + ", a frame later");
    // These labels would stay for 100 s, so each is returned by hand. Otherwise Only would find
    // two items in the next case and return null.
    PopUpTextAndImg::OnAllEnd(item);
    EXPECT_TRUE(Out().empty()) << c.what;
  }
  // A negative index shows nothing and says nothing; an index past the table is an error.
  LogCapture log;
  Fight().ShowPopUpText("1", -1, nullptr, 1, 1);
  Fight().ShowFightBuffPop("1", -1, Vector3::Zero, 1, 1);
  EXPECT_TRUE(Out().empty());
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
  Fight().ShowPopUpText("1", 12, nullptr, 1, 1);
  EXPECT_TRUE(Out().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "12"));
  // Templates are loaded once and pooled: the same item comes back, cleared.
  Fight().ShowPopUpText("7", 0, nullptr, 1, 1);
  SceneObject* first = Only();
  PopUpTextAndImg::OnAllEnd(first);
  EXPECT_EQ(Num(first)->text, "");
  Fight().ShowPopUpText("8", 0, nullptr, 1, 1);
  // Comparing pointers shows that the pool handed out the same object again and not a second copy.
  EXPECT_EQ(Only(), first);
  EXPECT_EQ(Num(first)->text, "8");
}

// Frames are 1/16 s, so steps of whole frames end exactly; the 0.3 s fade-out ends in its 5th frame.
constexpr int kFadeFrames = 5;

TEST_F(FightCanvasTest, ItemsEndWithTheFirstOfTheMoveAndScaleChainsAndAFadeOut) {
  struct Case {
    const char* what;
    Json fields;
    // Frames from the show to the return; the scale expected the frame before.
    int frames;
    float scaleBefore;
  };
  const Json two = {2, 2, 2};
  // A zero or missing move time means different things by position. An empty list starts the
  // ending at once, and a 0 after a first step ends the chain there. A 0 as the first step leaves
  // the ending to the scale chain, whose 0.25 s and 0.5 s make 12 frames. Lists of unequal length
  // switch scale and fade off, so the two move steps decide: 8 + 8 = 16 frames.
  const Case cases[] = {
      {"an empty move list fades out at once, unscaled",
       {{"scaleTime", {1.0}}, {"scaleList", {two}}, {"colorTime", {1.0}}, {"colorList", {{0.5, 0.5}}}},
       kFadeFrames,
       1},
      {"the scale chain ends first, in the first move step",
       {{"moveTime", {1.0, 1.0}}, {"height", {160.0, 160.0}}, {"scaleTime", {0.25}}, {"scaleList", {two}}},
       4 + kFadeFrames,
       2},
      {"a scale list one longer than its times: neither scale nor fade, the move chain ends it",
       {{"moveTime", {0.5, 0.5}},
        {"scaleTime", {0.25}},
        {"scaleList", {two, two}},
        {"colorTime", {0.25}},
        {"colorList", {{0.5, 0.5}}}},
       16 + kFadeFrames,
       1},
      {"a later move step of 0 ends the chain", {{"moveTime", {0.25, 0.0, 5.0}}}, 4 + kFadeFrames, 1},
      {"several scale steps without a move end with the last one",
       {{"moveTime", {0.0}}, {"scaleTime", {0.25, 0.5}}, {"scaleList", {two, {3, 3, 3}}}},
       12 + kFadeFrames,
       3},
      {"an image at the root fades out the same way", {{"moveTime", {0.25}}}, 4 + kFadeFrames, 1},
  };
  std::vector<Label> labels;
  // The position of a case is also its font index, which is how the loop below shows case i with
  // template i.
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    labels.push_back({.font = i, .fields = cases[i].fields});
  // Has to stay the last case, the one about an image.
  labels.back().rootGraphic = "Engine.UI.Image";
  Templates(labels);
  Canvas();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    Fight().ShowPopUpText("1", i, nullptr, 0, 1);
    SceneObject* item = Only();
    ASSERT_NE(item, nullptr) << c.what;
    // The base class covers both a text and an image at the root.
    auto* text = item->GetComponent<engine::Graphic>();
    float lowest = 1;
    // Runs up to the frame before the return and expects the item to be out in each, so an early
    // return fails with its frame number.
    for (int f = 1; f < c.frames; ++f) {
      Step();
      ASSERT_EQ(Only(), item) << c.what << ": out at frame " << f;
      // Looks only at frames before the chain's end. For a case of 9 frames these are 1 to 3; for
      // the first case of 5 frames there are none and lowest stays 1.
      if (f < c.frames - kFadeFrames) lowest = std::min(lowest, text->color.a);
    }
    EXPECT_FLOAT_EQ(lowest, 1) << c.what << ": no fade before the ending";
    ExpectNear(item->GetTransform()->LocalScale(), Vector3(c.scaleBefore, c.scaleBefore, c.scaleBefore),
               c.what);
    EXPECT_LT(text->color.a, 0.5f) << c.what << ": fading out";
    if (i == 1) {
      // Frame 8 lies within the first move step, which lasts 16 frames and rises 160, so the
      // height must be strictly between the two.
      const float y = Anchored(item).y;
      EXPECT_GT(y, 0) << c.what;
      EXPECT_LT(y, 160) << c.what << ": still in its first move step";
    }
    Step();
    EXPECT_TRUE(Out().empty()) << c.what << ": returned at frame " << c.frames;
    // Returned items are kept and not destroyed, so the pointers taken earlier can still be read.
    // The return restores the alpha but leaves the scale where it was.
    EXPECT_FLOAT_EQ(text->color.a, 1) << c.what << ": the alpha is back for the next use";
    ExpectNear(item->GetTransform()->LocalScale(), Vector3(c.scaleBefore, c.scaleBefore, c.scaleBefore),
               std::string(c.what) + ": no tween goes on after the return");
    // Gives a leftover tween time to act. The second case, for one, was returned at frame 9 of the
    // 32 its move steps add up to.
    Steps(4);
    EXPECT_TRUE(Out().empty()) << c.what;
  }
}

TEST_F(FightCanvasTest, MoveStepsRiseAndDriftWithinTheirRangeAndFadeStepsRunTheirAlphas) {
  Templates({{.font = 0,
              .fields = {{"moveTime", {0.25, 0.25}},
                         {"height", {40.0, 20.0}},
                         {"dir", {{10, 20}}},
                         {"colorTime", {0.25, 0.25}},
                         {"colorList", {{0.0, 1.0}, {1.0, 0.5}}},
                         {"offset", {3, 4}}}},
             {.font = 1,
              .fields = {{"moveTime", {0.25}}, {"height", {40.0}}, {"colorTime", {0.25}}},
              .rootGraphic = ""}});
  Canvas();
  // The drift is only known to lie within a range, so it is checked several times. Each round has
  // to end with nothing out, or Only would fail in the next.
  for (int round = 0; round < 5; ++round) {
    Fight().ShowPopUpText("1", 0, nullptr, 1, 1);
    SceneObject* item = Only();
    ASSERT_NE(item, nullptr);
    auto* text = item->GetComponent<engine::Text>();
    // x is the offset's 3, y the lift of 70 plus the offset's 4.
    ExpectNear(Anchored(item), Vector3(3, 74, 0), "the offset is added when it pops up");
    EXPECT_FLOAT_EQ(text->color.a, 0) << "the fade starts from its first range's min";
    Steps(2);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3f) << "linear without an ease";
    Steps(2);
    // Four frames complete the first step: y is 74 + 40 = 114, and x is 3 plus a drift of 10 to
    // 20, so between 13 and 23.
    const Vector3 first = Anchored(item);
    EXPECT_GE(first.x, 13 - 1e-3f);
    EXPECT_LE(first.x, 23 + 1e-3f);
    EXPECT_NEAR(first.y, 114, 1e-3f);
    EXPECT_FLOAT_EQ(item->GetTransform()->LocalPosition().z, 0);
    EXPECT_NEAR(text->color.a, 1, 1e-3f);
    // The second step adds its height to where the first one ended, 114 + 20 = 134. There is a
    // single range in dir, so x stays.
    Steps(4);
    const Vector3 second = Anchored(item);
    EXPECT_NEAR(second.x, first.x, 1e-3f) << "no range for the second step: no drift";
    EXPECT_NEAR(second.y, 134, 1e-3f);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3f) << "the second fade step";
    Step();
    EXPECT_LT(text->color.a, 0.5f) << "the fade-out after the move chain";
    // With the step above this makes the 5 frames of the fade-out.
    Steps(kFadeFrames - 1);
    ASSERT_TRUE(Out().empty());
  }
  // A fade chain on an item without a graphic is an error; its move chain still runs.
  LogCapture log;
  Fight().ShowPopUpText("1", 1, nullptr, 0, 1);
  SceneObject* bare = Only();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "MaskableGraphic is null " + bare->Name()));
  Steps(3);
  // Three of the four frames of a 40-unit rise: 40 x 3 / 4 = 30.
  EXPECT_NEAR(Anchored(bare).y, 30, 1e-3f);
  Step();
  EXPECT_TRUE(Out().empty()) << "no graphic to fade out: returned as the move ends";
}

TEST_F(FightCanvasTest, AReturnedItemServesItsNextLabelWithoutAStaleChainOrEnding) {
  // The move chain ends at frame 4 and the scale chain at frame 8, each starting the ending; the first
  // ending returns the item at frame 9, and the second must not return it again once it is reused.
  Templates({{.font = 0,
              .fields = {{"moveTime", {0.25}},
                         {"height", {50.0}},
                         {"scaleTime", {0.5}},
                         {"scaleList", {{2, 2, 2}}},
                         {"colorTime", {0.5, 2.0}},
                         {"colorList", {{1.0, 1.0}, {1.0, 0.0}}}}}});
  Canvas();
  Fight().ShowPopUpText("old", 0, nullptr, 0, 1);
  SceneObject* item = Only();
  ASSERT_NE(item, nullptr);
  // Move chain 4 frames, then fade-out 5: back in the pool at frame 9, while the scale chain's
  // ending from frame 8 would still be under way.
  Steps(4 + kFadeFrames);
  ASSERT_TRUE(Out().empty());
  EXPECT_EQ(Num(item)->text, "");
  Fight().ShowPopUpText("new", 0, nullptr, 0, 1);
  ASSERT_EQ(Only(), item) << "reused";
  auto* text = item->GetComponent<engine::Text>();
  EXPECT_FLOAT_EQ(text->color.a, 1);
  ExpectNear(Anchored(item), Vector3::Zero, "placed anew");
  // Stops just before the new label's own move chain ends at frame 4 and begins to fade it, so
  // that a lower alpha here could only come from the old chains. Twelve frames after the first
  // show, the old fade chain would be 4 frames into its 32-frame step from 1 to 0, at 0.875.
  Steps(3);
  EXPECT_EQ(Only(), item) << "the old chains' second ending does not take the new label";
  EXPECT_EQ(Num(item)->text, "new");
  EXPECT_FLOAT_EQ(text->color.a, 1) << "the old fade chain is gone";
  // With the 3 frames above this makes 9 again, the same span as for the first label.
  Steps(1 + kFadeFrames);
  EXPECT_TRUE(Out().empty()) << "the new label ends on its own chains";
  // Returning an item the pool holds already changes nothing.
  PopUpTextAndImg::OnAllEnd(item);
  EXPECT_TRUE(Out().empty());
  // Had the second return put the item into the pool's books twice, later shows could hand it out
  // wrongly; one more show still gives exactly this one item.
  Fight().ShowPopUpText("again", 0, nullptr, 0, 1);
  EXPECT_EQ(Only(), item);
}

TEST_F(FightCanvasTest, ItemsWithoutTheLabelComponentStayWherePutAndLabelsHaveTheirOwnOperations) {
  Templates({{.font = 0, .script = false}, {.font = 2, .fields = {{"moveTime", {100.0}}}}});
  Canvas();
  // The lift of 5 and the scale of 2 are passed to show that neither has an effect without the
  // label component.
  Fight().ShowPopUpText("1", 0, nullptr, 5, 2);
  SceneObject* plain = Only();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetTransform()->Parent()->GetSceneObject(), Panel());
  ExpectNear(plain->GetTransform()->LocalScale(), Vector3::One, "not scaled by the factor");
  const Vector3 at = plain->GetTransform()->LocalPosition();
  Steps(20);
  EXPECT_EQ(Only(), plain);
  ExpectNear(plain->GetTransform()->LocalPosition(), at, "unanimated");
  // Without the component no chain runs that could end the item, so it is returned by hand.
  PopUpTextAndImg::OnAllEnd(plain);

  Fight().ShowPopUpText("1", 2, nullptr, 0, 1);
  SceneObject* item = Only();
  ASSERT_NE(item, nullptr);
  auto* script = item->GetComponent<PopUpGoScript>();
  // Replaces the number and the damage kind of a label that is already showing.
  script->SetObjChange("12345", "crit");
  EXPECT_EQ(Num(item)->text, "12345");
  EXPECT_EQ(script->damageType->text, "crit");
  const float width = Num(item)->preferredWidth();
  EXPECT_GT(width, 0);
  // The kind's x follows the number's preferred width less 40: a number 100 wide would put it at
  // 60. The y of 6 is fixed.
  ExpectNear(script->damageType->GetTransform()->LocalPosition(), Vector3(width - 40, 6, 0),
             "the damage kind right of the number");
  script->Clear();
  EXPECT_EQ(Num(item)->text, "");
  EXPECT_EQ(script->damageType->text, "");
  ExpectNear(item->GetTransform()->LocalPosition(), Vector3(20000, 20000, 20000), "parked far away");
  script->SetLabelInfo("x");
  item->SetActive(false);
  EXPECT_EQ(Num(item)->text, "") << "disabling empties the label";
}

TEST_F(FightCanvasTest, ScriptsShowLabelsThroughTheFightManager) {
  Templates({{.font = 0, .fields = {{"moveTime", {100.0}}}}});
  Canvas();
  engine::LuaState lua;
  // The script uses Vector3 as well as FightManager, so the engine and the fight are both bound
  // before it runs.
  engine::BindEngine(lua);
  Brimwick::BindFight(lua);
  // Goes through the optional arguments: no parent, with and without a total scale, and an extra
  // table at the end that the call accepts. Six calls leave five labels, as the index -1 shows
  // nothing.
  lua.DoString(R"(
    local f = FightManager.GetInstance()
    f:ShowPopUpText("-12", 0, nil, 2, 1)
    f:ShowPopUpText("-13", 0, nil, 1, 1, 2)
    f:ShowFightPopUpText("+5", 0, Vector3.New(100, 50, 10), 1, 2, 1.5, { any = "thing" })
    f:ShowFightPopUpText("+6", 0, Vector3.New(0, 0, 10), 0, 1)
    f:ShowFightBuffPop("buff", 0, Vector3.New(-100, 20, 10), 3, 1)
    f:ShowFightBuffPop("none", -1, Vector3.New(0, 0, 10), 3, 1, 2)
  )");
  // Keyed by the number's text, so the checks do not depend on the order in which the pool lists
  // its items. This needs a different text for each label.
  std::map<std::string, SceneObject*> shown;
  for (SceneObject* item : Out()) shown[Num(item)->text] = item;
  ASSERT_EQ(shown.size(), 5u);
  // The same rules as for calls from C++: 2 x 70 = 140 here, 50 + 70 = 120 for "+5", and no lift
  // for the buff.
  ExpectNear(Anchored(shown["-12"]), Vector3(0, 140, 0), "-12");
  EXPECT_FLOAT_EQ(shown["-13"]->GetComponent<PopUpGoScript>()->totalScale, 2);
  ExpectNear(Anchored(shown["+5"]), Vector3(100, 120, 0), "+5");
  ExpectNear(shown["+5"]->GetTransform()->LocalScale(), Vector3(2, 2, 2), "+5");
  EXPECT_FLOAT_EQ(shown["+5"]->GetComponent<PopUpGoScript>()->totalScale, 1.5f);
  ExpectNear(Anchored(shown["+6"]), Vector3::Zero, "+6");
  ExpectNear(Anchored(shown["buff"]), Vector3(-100, 20, 0), "buff");
  // Closed before TearDown resets the engine whose objects the script has worked with.
  lua.Close();
}

}  // namespace
