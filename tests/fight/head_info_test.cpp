// Head bars and unit pop-up canvases on the fight canvas: templates from a bundle, units with a head mount,
// an orthographic main camera on which one world unit is one screen pixel (and, with the canvas's 720 x
// 1280, one canvas unit), and the scripts in real LuaJIT.

#include "fight/head_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/pool/spawn_pool.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "fight/fight_camera.h"
#include "fight/fight_lua.h"
#include "fight/fight_types.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"
#include "fight/skill_damage.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/images.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using Json = nlohmann::json;

// At 20 steps a second the sample times of the red slider cases fall on whole steps: 0.2 s is 4
// steps, 0.7 s is 14.
constexpr float kDt = 1.0f / 20;

// One template node as JSON. Children are not a parameter: callers set "children" on the result
// afterwards.
Json Rect(const std::string& name, Json components = Json::array()) {
  return {{"name", name}, {"transform", {{"type", "Engine.UI.RectTransform"}}}, {"components", components}};
}
// A field value that points to a component on the child at `path`, so the child of that name has
// to be in the same template.
Json Ref(const std::string& path, const std::string& component) {
  return {{"ref", path}, {"component", component}};
}

std::string CanvasText() {
  // The braces decide the JSON type: a list of {name, value} pairs becomes an object, a list of
  // such objects an array. The outer pair therefore has to stay even around a single component.
  Json root = Rect("StaticCanvas", {{{"type", "Engine.UI.Canvas"}}, {{"type", "Engine.UI.CanvasScaler"}}});
  root["children"] = {Rect("headinfopanel"), Rect("bloodtoppanel"), Rect("headinfopanel_item")};
  return root.dump();
}

// Five buff icons, of which the bar hides the first four on Clear.
std::string HeadInfoText() {
  Json buffs = Json::array();
  Json children = {
      Rect("blood", {{{"type", "Engine.UI.Image"}}}), Rect("hp", {{{"type", "Engine.UI.Slider"}}}),
      Rect("red", {{{"type", "Engine.UI.Slider"}}}),  Rect("grade", {{{"type", "Engine.UI.Text"}}}),
      Rect("camp", {{{"type", "Engine.UI.Image"}}}),  Rect("campBg", {{{"type", "Engine.UI.Image"}}})};
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "buff" + std::to_string(i);
    children.push_back(Rect(name, {{{"type", "Engine.UI.Image"}}}));
    buffs.push_back(Ref(name, "Engine.UI.Image"));
  }
  // The names here must match the children above. `interval` holds the shortest and longest time
  // of a red slider trail, 0.2 s and 1 s; the expected values of the trailing test are worked out
  // from these two numbers.
  const Json fields = {{"imgBlood", Ref("blood", "Engine.UI.Image")},
                       {"hpSlider", Ref("hp", "Engine.UI.Slider")},
                       {"redSlider", Ref("red", "Engine.UI.Slider")},
                       {"labGrade", Ref("grade", "Engine.UI.Text")},
                       {"imgCamp", Ref("camp", "Engine.UI.Image")},
                       {"imgCampBg", Ref("campBg", "Engine.UI.Image")},
                       {"buffList", buffs},
                       {"interval", {0.2, 1.0}}};
  Json root = Rect("HeadInfo", {{{"type", "HeadInfo"}, {"fields", fields}}});
  root["children"] = children;
  return root.dump();
}

// Four empty layers, one for each kind of pop-up, so a test can tell from the parent alone where a
// label was put.
std::string FightPopInfoText() {
  const Json fields = {{"hpPopCvTrans", Ref("hp", "Engine.UI.RectTransform")},
                       {"buffPopCvTrans", Ref("buff", "Engine.UI.RectTransform")},
                       {"skillPopCvTrans", Ref("skill", "Engine.UI.RectTransform")},
                       {"runePopCvTrans", Ref("rune", "Engine.UI.RectTransform")}};
  Json root = Rect("FightPopInfo", {{{"type", "FightPopInfo"}, {"fields", fields}}});
  root["children"] = {Rect("hp"), Rect("buff"), Rect("skill"), Rect("rune")};
  return root.dump();
}

// A label that stands still for the test's span; "num" and "kind" texts, and an icon.
std::string LabelText(int font, const std::string& ownText = "") {
  const Json fields = {{"moveTime", {100.0}},
                       {"label", Ref("num", "Engine.UI.Text")},
                       {"damageType", Ref("kind", "Engine.UI.Text")},
                       {"icon", Ref("icon", "Engine.UI.Image")}};
  // The root is named after the last part of the prefab path: "a/b" gives "b". Without a slash,
  // rfind returns npos, and npos + 1 wraps to 0, which takes the whole path.
  const std::string& path = SkillDamage::FontStringToPrefab[font];
  Json root = Rect(path.substr(path.rfind('/') + 1),
                   {{{"type", "Engine.UI.Text"}}, {{"type", "PopUpGoScript"}, {"fields", fields}}});
  root["children"] = {Rect("num", {{{"type", "Engine.UI.Text"}, {"fields", {{"text", ownText}}}}}),
                      Rect("kind", {{{"type", "Engine.UI.Text"}}}),
                      Rect("icon", {{{"type", "Engine.UI.Image"}}})};
  return root.dump();
}

// A stand-in for the battle camera's controller.
class ShakingCtrl : public engine::Component, public FightCameraCtrl {
  ZR5_TYPE(ShakingCtrl, engine::Component, "Test.ShakingCtrl")

 public:
  bool GetIsShakeCamera() const override { return shaking; }
  bool shaking = false;
};

// A camera of which only the controller matters here. It is held by a handle because the shake
// test destroys the controller's object and steps on before it sets the next one; a raw pointer
// would dangle in between.
struct CtrlCamera : FightCamera {
  void BackToIdleCameraSate() override {}
  void Clear() override {}
  void RecordCurCameraData() override {}
  SceneComponent* BattleScene() const override { return nullptr; }
  engine::Component* CameraCtrl() const override { return ctrl.Get(); }
  engine::Handle<ShakingCtrl> ctrl;
};

// Written out as Main.lua by Scripts(). The two FightLogic functions log the ids of the units they
// are called with, so a test can see both that a call came and how often.
constexpr const char* kScripts = R"(
  function Main() end
  FightLogic = { heads = {}, canvases = {} }
  function FightLogic.AddFighterEntityHead(u) table.insert(FightLogic.heads, u.id) end
  function FightLogic.AddFighterEntityPopCv(u) table.insert(FightLogic.canvases, u.id) end
)";

// Runs the companions of a unit against a small world on disk: templates and atlases packed into
// bundles, a map and a manifest to find them by, and a camera that makes positions easy to work
// out. Units are built by hand with Unit(), or by RoleManager from the prototypes of Models(); Lua
// is started just for tests that call Scripts().
class HeadInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    // Lua comes from loose files, so Scripts() can write Main.lua as plain text, while templates
    // and sprites come from bundles.
    Brimwick::AppConst::LuaBundleMode = false;
    // The templates name their components by type string, so the types are registered before
    // anything is built from a template.
    RegisterFightTypes();
    engine::TypeRegistry::Register<ShakingCtrl>();
    engine::Screen::SetSize(720, 1280);
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    SceneObject* eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // The orthographic size is half the view's height: 2 x 640 = 1280 units over 1280 pixels gives
    // the one-to-one scale.
    camera->orthographicSize = 640;
    // The bundles, the map and the manifest have to be in place before SkillDamage is first asked
    // for, as its panels are built from the canvas template.
    Templates();
    SkillDamage::Instance();
    Step();
  }
  void TearDown() override {
    // The shake test's provider refers to a camera local to that test, which is gone by now, so
    // the provider is dropped before anything else is torn down. The rest is process-wide state
    // that would otherwise carry over into the next test.
    FightCamera::provider.Reset();
    if (lua) Brimwick::LuaManager::stateHooks.Reset();
    engine::Tweens::KillAll();
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }

  // Writes the bundles first and the files that index them last, then has the manager read those.
  // The map has one line per asset, "key|bundle|0", and both the map and the manifest grow as
  // assets are added.
  void Templates() const {
    engine::BundleWriter ui("ui/fight.ab");
    std::string map;
    // The bundle keeps the path as written, with prefix and extension, while the map key is the
    // bare path in lower case: "Prefab/Gui/common/StaticCanvas" is stored as
    // "assets/res/Prefab/Gui/common/StaticCanvas.prefab" and found as
    // "prefab/gui/common/staticcanvas".
    auto add = [&](const std::string& path, const std::string& text) {
      ui.Add("assets/res/" + path + ".prefab", engine::AssetType::Template, text);
      map += engine::AsciiLower(path) + "|ui/fight.ab|0\n";
    };
    add("Prefab/Gui/common/StaticCanvas", CanvasText());
    add(HeadInfo::kTemplate, HeadInfoText());
    add(FightPopInfo::kTemplate, FightPopInfoText());
    // Labels exist for these five indices alone; a test that shows another one has to add it here.
    // Their own text, "MISS", tells a label that was left as it is from one that was given a text.
    for (int font : {0, 2, 6, 9, 11}) add(SkillDamage::FontStringToPrefab[font], LabelText(font, "MISS"));
    // The unit and model templates come from the character pool (Models); the map only says they exist.
    for (const char* model : {"rolemodels/char/1001", "rolemodels/shouhu/1001"})
      map += std::string(model) + "|ui/fight.ab|0\n";
    Write("ui/fight.ab", ui.Finish());
    std::vector<engine::BundleManifest::Entry> manifest{{"ui/fight.ab", {}}};
    // Packs one atlas into a bundle of its own. The sheet refers to its texture by the asset path
    // the texture is stored under, so both use the same string. The sprites share one 4 x 4
    // rectangle, which fits the 8 x 4 image, since the tests tell them apart by name.
    auto atlas = [&](const std::string& key, const std::vector<std::string>& sprites) {
      const std::string texture = "assets/res/" + key + ".png";
      Json sheet = {{"texture", texture}, {"sprites", Json::array()}};
      for (const std::string& name : sprites)
        sheet["sprites"].push_back({{"name", name}, {"rect", {0, 0, 4, 4}}});
      engine::BundleWriter w(key + ".ab");
      w.Add(texture, engine::AssetType::Texture, zr5::test::AsText(zr5::test::MakePng(8, 4)));
      w.Add("assets/res/" + key + ".sprites", engine::AssetType::Sprite, sheet.dump());
      Write(key + ".ab", w.Finish());
      manifest.push_back({key + ".ab", {}});
      map += key + "|" + key + ".ab|0\n";
    };
    atlas("atlas/fight/fight", {"blood1", "blood2", "ui_zhandou_wofangxuetiao02",
                                "ui_zhandou_wofangxuetiao04", "ui_zhandou_yuansu01"});
    atlas("atlas/common/common", {"pic_tongyong_yuansu_xiao_03"});
    // Comes after the atlases because each of them adds an entry to `manifest` and a line to
    // `map`.
    engine::BundleWriter m("Android");
    m.Add("AssetBundleManifest", engine::AssetType::Manifest, engine::BundleManifest::ToText(manifest));
    Write("android.ab", m.Finish());
    package_.Folder().Write("persistent/zr5/bundlemap.txt", map);
    Quillmore::AssetBundleManager& manager = *Quillmore::AssetBundleManager::Instance();
    // Read now that both files are complete; an asset added later would not be in what the manager
    // loaded.
    manager.LoadAssetbundleMap();
    manager.LoadManifest();
  }

  // A unit at `at` whose head mount stands 2 above it, with its skill controller.
  static SceneEntity* Unit(int id, Vector3 at, int camp = 1) {
    SceneObject* go = SceneObject::Create("Player_" + std::to_string(id));
    go->GetTransform()->SetPosition(at);
    auto* unit = go->AddComponent<SceneEntity>();
    unit->id = id;
    unit->entityType = RoleManager::EntityType::EntityType_Fighter;
    unit->charData->camp = camp;
    SceneObject* model = SceneObject::Create("model", go->GetTransform());
    for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
      SceneObject::Create(point, model->GetTransform());
    model->GetTransform()->Find("HeadPoint")->SetLocalPosition(Vector3(0, 2, 0));
    unit->model = model;
    // Init is given the model after its mount points were created under it, so a lookup by name
    // finds them.
    unit->skillCom = std::make_unique<SkillComponent>(unit);
    unit->skillCom->Init(model->GetTransform());
    return unit;
  }

  // The unit template and the model "1001" (with its mount points), held by the character pool.
  static void Models() {
    // The names are the keys: "1001" is the model the fighter test asks for, and its five mount
    // points are the ones Unit() builds by hand.
    Quillmore::PoolCache::CachePoolAsync* pool = RoleManager::Instance()->Cache->NormalPool();
    SceneObject* entity = SceneObject::CreatePrototype("fightEntity");
    auto* holder = entity->AddComponent<CharacterEntity>();
    // The unit's own component is linked to the holder on the prototype.
    entity->AddComponent<SceneEntity>()->charEntity = holder;
    pool->SpawnPrefabPool(entity);
    SceneObject* model = SceneObject::CreatePrototype("1001");
    for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
      SceneObject::Create(point, model->GetTransform());
    pool->SpawnPrefabPool(model);
  }

  void Scripts() {
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", kScripts);
    // The hook is installed before InitStart, so the fight API is bound by the time the state is
    // used. TearDown removes it again when `lua` is set.
    Brimwick::LuaManager::stateHooks.Install({[](engine::LuaState& l) { Brimwick::BindFight(l); }});
    lua = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
  }

  // The items a pool has out.
  static std::vector<SceneObject*> Out(const char* pool) {
    std::vector<SceneObject*> out;
    // A pool that was never created counts as one with nothing out. Items are gathered over all
    // templates of the pool, so bars and canvases, which share "HeadInfo", are counted together.
    engine::SpawnPool* found = engine::SpawnPools::Find(pool);
    if (!found) return out;
    for (const auto& [name, templates] : found->TemplatePools())
      for (Transform* t : templates->Spawned()) out.push_back(t->GetSceneObject());
    return out;
  }
  // The item must have a child of this name: the result of Find is used without a check.
  static engine::Text* TextOf(SceneObject* item, const char* child) {
    return item->GetTransform()->Find(child)->GetSceneObject()->GetComponent<engine::Text>();
  }
  static void Step(float dt = kDt) { engine::Engine::Get().Step(dt); }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Relative to the parent panel, so in canvas units from the panel's origin and not in world
  // units.
  static Vector3 Local(engine::Component* c) { return c->GetTransform()->LocalPosition(); }

  Brimwick::LuaManager* lua = nullptr;

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    zr5::test::WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }
  zr5::test::TempPackage package_;
};

// The tolerance is far below one canvas unit, so a position that was rounded the wrong way still
// fails.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(HeadInfoTest, BothCompanionsFollowTheHeadMountInWholeCanvasUnitsFromTheScreenCentre) {
  SceneEntity* unit = Unit(101, Vector3(100.6f, 50.4f, 10));
  // Set before the companions are loaded: the canvas is expected to hold the 20 in its offset
  // before any frame has run.
  unit->charData->headYOffset = 20;
  unit->LoadHeadCall();
  unit->LoadFightPopCvCall();
  unit->ResetHead();
  HeadInfo* bar = unit->headInfo.Get();
  FightPopInfo* canvas = unit->fightPopCv.Get();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(canvas, nullptr);
  SkillDamage* damage = SkillDamage::Instance();
  EXPECT_EQ(bar->GetTransform()->Parent(), damage->HeadInfoPanel->GetTransform());
  EXPECT_EQ(canvas->GetTransform()->Parent(), damage->DamageTopPanel->GetTransform());
  EXPECT_EQ(bar->self.Get(), unit);
  EXPECT_EQ(canvas->selfTrans.Get(), unit->GetTransform());
  EXPECT_FLOAT_EQ(canvas->offsetPos.y, 20);
  EXPECT_EQ(Out("HeadInfo").size(), 2u) << "bars and canvases come from one pool";

  Step();
  // Mount (100.6, 52.3) plus the head height 20, floored.
  ExpectNear(Local(bar), Vector3(100, 72, 0), "bar");
  ExpectNear(Local(canvas), Vector3(100, 72, 0), "canvas");
  // Negative values tell flooring from truncation: x is -30.5, floored to -31, and y is -200.5 + 2
  // + 20 = -178.5, floored to -179. Cutting off the fraction would give -30 and -178.
  unit->GetTransform()->SetPosition(Vector3(-30.5f, -200.5f, 10));
  Step();
  ExpectNear(Local(bar), Vector3(-31, -179, 0), "the bar follows every frame");
  ExpectNear(Local(canvas), Vector3(-31, -179, 0), "so does the canvas");

  // A second call only shows what the unit has.
  bar->GetSceneObject()->SetActive(false);
  unit->LoadHeadCall();
  unit->LoadFightPopCvCall();
  EXPECT_TRUE(bar->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(unit->headInfo.Get(), bar);
  EXPECT_EQ(Out("HeadInfo").size(), 2u);

  // A unit gone without its Clear: the canvas clears and hides itself; the bar, whose unit is gone with the
  // unit's transform, just stops following.
  const Vector3 last = Local(bar);
  engine::Destroy(unit->GetSceneObject());
  Steps(2);
  EXPECT_FALSE(canvas->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(canvas->HeadPoint);
  EXPECT_TRUE(bar->GetSceneObject()->ActiveSelf());
  ExpectNear(Local(bar), last, "the bar stays where it was");
}

TEST_F(HeadInfoTest, TheRedSliderTrailsDropsWithinItsIntervalAndNeverRisesByItself) {
  // One change of HP from `from` to `to`, both as slider values. `bhp` is the second argument of
  // UpdateHp and asks for the red slider to trail.
  struct Case {
    const char* what;
    float from, to;
    bool bhp;
    // Red slider values at these many seconds after the change.
    std::vector<std::pair<float, float>> red;
  };
  // A trail lasts ten seconds per unit of drop, held within the template's interval, and runs
  // linearly. At 0.7 s the long drop is 0.5 s into its 1 s: 0.8 - 0.3 x 0.5 = 0.65. At 0.3 s the
  // small one is halfway through its 0.2 s: 0.8 - 0.01 x 0.5 = 0.795.
  const std::vector<Case> cases = {
      // 0.3 x 10 = 3 s is held to the longest 1 s, after a wait of 0.2 s.
      {"a long drop",
       0.8f,
       0.5f,
       true,
       {{0.1f, 0.8f}, {0.2f, 0.8f}, {0.7f, 0.65f}, {1.2f, 0.5f}, {1.5f, 0.5f}}},
      // 0.01 x 10 = 0.1 s is raised to the shortest 0.2 s.
      {"a small drop", 0.8f, 0.79f, true, {{0.2f, 0.8f}, {0.3f, 0.795f}, {0.4f, 0.79f}}},
      {"without trailing", 0.8f, 0.5f, false, {{0.0f, 0.5f}, {0.5f, 0.5f}}},
      {"a rise", 0.5f, 0.8f, true, {{0.0f, 0.8f}, {0.5f, 0.8f}}},
  };
  SceneEntity* unit = Unit(101, Vector3(0, 0, 10));
  unit->LoadHeadCall();
  HeadInfo* bar = unit->headInfo.Get();
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    // Puts both sliders at the start value without a trail. The change under test then goes
    // through the unit, which covers the way from the unit to its bar as well.
    bar->UpdateHp(c.from, false);
    Step();
    ASSERT_FLOAT_EQ(bar->redSlider->Value(), c.from) << c.what;
    unit->UpdateHp(c.to, c.bhp);
    EXPECT_FLOAT_EQ(bar->hpSlider->Value(), c.to) << c.what << ": the HP slider at once";
    float at = 0;
    for (const auto& [seconds, red] : c.red) {
      // `at` is a sum of rounded steps and may end just below the sample time; without the small
      // margin the loop would then take one step too many.
      while (at + 1e-4f < seconds) {
        Step();
        at += kDt;
      }
      // The tolerance stays below the 0.005 between two samples of the small drop, so a trail that
      // stands still there is noticed.
      EXPECT_NEAR(bar->redSlider->Value(), red, 2e-3f) << c.what << " at " << seconds << " s";
    }
    // 1.5 s is longer than the wait and the longest trail together, 0.2 + 1 s, so nothing of this
    // case runs on into the next.
    Steps(30);
  }

  // A heal in the middle of a trail stops it: the red slider stays with the HP slider.
  bar->UpdateHp(0.8f, false);
  bar->UpdateHp(0.4f, true);
  // 0.4 s is past the wait and 0.2 s into the 1 s trail, so the red slider is on its way from 0.8
  // to 0.4, at about 0.72, when the heal comes.
  Steps(8);
  bar->UpdateHp(0.9f, true);
  // Long enough for a trail that was not stopped to reach its end and pull the red slider away
  // from 0.9.
  Steps(30);
  EXPECT_FLOAT_EQ(bar->redSlider->Value(), 0.9f);
  EXPECT_FLOAT_EQ(bar->hpSlider->Value(), 0.9f);

  // A bar without its unit goes back to the pool when asked to show HP.
  bar->Clear();
  bar->UpdateHp(0.1f);
  EXPECT_TRUE(Out("HeadInfo").empty());
}

TEST_F(HeadInfoTest, PicturesGradeAndVisibilityComeFromTheRecordTheTypeAndTheUnitsLife) {
  // The camps differ so that the blood pictures must differ too, and just the enemy gets a
  // partnerCamp, which leaves the other bar as the case without one.
  SceneEntity* mine = Unit(101, Vector3(0, 0, 10), 1);
  SceneEntity* enemy = Unit(201, Vector3(0, 0, 10), 2);
  enemy->charData->grade = 37;
  enemy->charData->SetKeyValue("partnerCamp", engine::Value(3));
  // The records are filled in before the bars are loaded and reset, which is when pictures and
  // grade are taken from them.
  for (SceneEntity* u : {mine, enemy}) {
    u->LoadHeadCall();
    u->ResetHead();
  }
  HeadInfo* ours = mine->headInfo.Get();
  HeadInfo* theirs = enemy->headInfo.Get();
  ASSERT_TRUE(ours && theirs);
  EXPECT_EQ(ours->imgBlood->sprite->Name(), "ui_zhandou_wofangxuetiao02");
  EXPECT_FALSE(ours->imgCamp->sprite) << "no partnerCamp, no camp pictures";
  EXPECT_EQ(theirs->imgBlood->sprite->Name(), "ui_zhandou_wofangxuetiao04");
  EXPECT_EQ(theirs->imgCamp->sprite->Name(), "pic_tongyong_yuansu_xiao_03");
  EXPECT_EQ(theirs->imgCampBg->sprite->Name(), "ui_zhandou_yuansu01");
  EXPECT_EQ(theirs->labGrade->text, "37");
  theirs->SetPartnerGrade(5);
  EXPECT_EQ(theirs->labGrade->text, "5");

  SceneObject* go = theirs->GetSceneObject();
  // Type 2 hides the bar and type 1 shows it again, on a unit that is alive throughout.
  enemy->SetHeadType(2);
  EXPECT_FALSE(go->ActiveSelf());
  enemy->SetHeadType(1);
  EXPECT_TRUE(go->ActiveSelf());
  // Death hides the bar and outranks a request to show it. DoRelive brings it back without a
  // further call, and from then on ShowHideHead is obeyed again.
  enemy->Dead();
  EXPECT_FALSE(go->ActiveSelf());
  enemy->ShowHideHead(true);
  EXPECT_FALSE(go->ActiveSelf()) << "a dead unit keeps its bar hidden";
  enemy->DoRelive();
  EXPECT_TRUE(go->ActiveSelf());
  enemy->ShowHideHead(false);
  EXPECT_FALSE(go->ActiveSelf());

  // Clear hides the four buff icons, not a fifth.
  for (const auto& icon : theirs->buffList) icon->GetSceneObject()->SetActive(true);
  // All five icons were switched on just before, so one that is off afterwards was hidden by
  // Clear.
  theirs->Clear();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(theirs->buffList[i]->GetSceneObject()->ActiveSelf(), i == 4) << "buff " << i;
}

TEST_F(HeadInfoTest, UnitPopUpsStandOnTheirLayersAndClearReturnsThemAll) {
  SceneEntity* unit = Unit(101, Vector3(0, 0, 10));
  unit->LoadFightPopCvCall();
  FightPopInfo* canvas = unit->fightPopCv.Get();
  ASSERT_NE(canvas, nullptr);
  // The third argument is the place in the stack, the fourth the scale: order 2 should stand at
  // twice HP_OFFSET with a scale of 2 on each axis.
  for (int order = 0; order < 3; ++order)
    canvas->ShowFightPopUpText("-" + std::to_string(order), 0, order, 2);
  // The last argument fills the label's second text, "kind".
  canvas->ShowFightPopUpText("-40", 2, 3, 1, "crit");
  // For this index the text passed in is not used and the label keeps the "MISS" of its template.
  canvas->ShowFightPopUpText("ignored", 6, 4, 1);
  // A negative index shows nothing, which is why five labels are expected below and not six.
  canvas->ShowFightPopUpText("never", -1, 0, 1);
  canvas->ShowFightPopUpBuffText("ui_zhandou_yuansu01", "poisoned", 0, true, 1);
  canvas->ShowFightPopUpSkillName("Fireball", 1);
  canvas->ShowFightPopUpRuneName("Rune", 1);

  // The children stand in the order of the calls: three plain numbers, then "-40", then the label
  // with its own content.
  Transform* hp = canvas->hpPopCvTrans.Get();
  ASSERT_EQ(hp->ChildCount(), 5);
  for (int order = 0; order < 3; ++order) {
    SceneObject* item = hp->GetChild(order)->GetSceneObject();
    EXPECT_EQ(TextOf(item, "num")->text, "-" + std::to_string(order));
    ExpectNear(item->GetTransform()->LocalPosition(), FightPopInfo::HP_OFFSET * float(order), "order");
    ExpectNear(item->GetTransform()->LocalScale(), Vector3(2, 2, 2), "factor");
  }
  SceneObject* debuff = hp->GetChild(3)->GetSceneObject();
  EXPECT_EQ(TextOf(debuff, "num")->text, "-40");
  EXPECT_EQ(TextOf(debuff, "kind")->text, "crit");
  EXPECT_EQ(TextOf(hp->GetChild(4)->GetSceneObject(), "num")->text, "MISS") << "its own content";

  ASSERT_EQ(canvas->buffPopCvTrans->ChildCount(), 1);
  SceneObject* buff = canvas->buffPopCvTrans->GetChild(0)->GetSceneObject();
  EXPECT_EQ(TextOf(buff, "num")->text, "poisoned");
  EXPECT_EQ(buff->GetComponent<PopUpGoScript>()->icon->sprite->Name(), "ui_zhandou_yuansu01");
  ExpectNear(buff->GetTransform()->LocalPosition(), Vector3::Zero, "buff");
  ASSERT_EQ(canvas->skillPopCvTrans->ChildCount(), 1);
  SceneObject* skill = canvas->skillPopCvTrans->GetChild(0)->GetSceneObject();
  // rfind with start 0 can match just at the beginning, so this asks whether the name starts with
  // the template's name and allows for anything the pool appends.
  EXPECT_EQ(skill->Name().rfind("PopUpSkillName", 0), 0u) << skill->Name();
  EXPECT_EQ(TextOf(skill, "num")->text, "Fireball");
  ASSERT_EQ(canvas->runePopCvTrans->ChildCount(), 1);
  SceneObject* rune = canvas->runePopCvTrans->GetChild(0)->GetSceneObject();
  EXPECT_EQ(rune->Name().rfind("PopUpRuneName", 0), 0u) << rune->Name();
  // Five on the HP layer and one each for buff, skill and rune.
  EXPECT_EQ(Out("PopUpCache").size(), 8u);

  // Their chains are running when the canvas is cleared: none acts on an item once it is back.
  Step();
  unit->ClearFightPopCv();
  EXPECT_TRUE(Out("PopUpCache").empty());
  for (const engine::Handle<Transform>* layer :
       {&canvas->hpPopCvTrans, &canvas->buffPopCvTrans, &canvas->skillPopCvTrans, &canvas->runePopCvTrans})
    EXPECT_EQ((*layer)->ChildCount(), 0);
  EXPECT_FALSE(canvas->self);
  // The count covers tweens from anywhere, so a chain that outlived its label would show up here
  // even though the label is back in the pool.
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(HeadInfoTest, PopUpCanvasesHoldStillWhileTheCameraShakesAndHeadBarsDoNot) {
  CtrlCamera camera;
  camera.ctrl = SceneObject::Create("battle camera")->AddComponent<ShakingCtrl>();
  // The provider refers to the local `camera`, which lives until the end of this test; TearDown
  // removes the provider.
  FightCamera::provider.Install([&camera] { return &camera; });
  SceneEntity* unit = Unit(101, Vector3(10.5f, 10.5f, 10));
  unit->LoadHeadCall();
  unit->LoadFightPopCvCall();
  Step();
  // Floored from (10.5, 10.5 + 2).
  ExpectNear(Local(unit->fightPopCv.Get()), Vector3(10, 12, 0), "before the shake");
  camera.ctrl->shaking = true;
  // The unit moves while the shake is on, so the bar and the canvas, which stood at the same
  // place, come apart.
  unit->GetTransform()->SetPosition(Vector3(40.5f, 10.5f, 10));
  Steps(2);
  ExpectNear(Local(unit->headInfo.Get()), Vector3(40, 12, 0), "the bar follows");
  ExpectNear(Local(unit->fightPopCv.Get()), Vector3(10, 12, 0), "the canvas stays");
  camera.ctrl->shaking = false;
  Step();
  ExpectNear(Local(unit->fightPopCv.Get()), Vector3(40, 12, 0), "and jumps to the unit after it");

  // A later battle's controller is asked once the first one's scene is gone.
  engine::Destroy(camera.ctrl->GetSceneObject());
  // One frame passes with no controller at all, in which the canvas can notice that the one it
  // knew is gone.
  Step();
  camera.ctrl = SceneObject::Create("next battle camera")->AddComponent<ShakingCtrl>();
  camera.ctrl->shaking = true;
  unit->GetTransform()->SetPosition(Vector3(-40.5f, 10.5f, 10));
  Step();
  // The unit is at -40.5 by now. A canvas that did not ask the new controller would have followed
  // it to -41.
  ExpectNear(Local(unit->fightPopCv.Get()), Vector3(40, 12, 0), "the next shake holds it too");
}

TEST_F(HeadInfoTest, AClearedUnitHandsBothBackAndTheNextUnitGetsThemFresh) {
  SceneEntity* first = Unit(101, Vector3(0, 0, 10));
  first->LoadHeadCall();
  first->LoadFightPopCvCall();
  HeadInfo* bar = first->headInfo.Get();
  FightPopInfo* canvas = first->fightPopCv.Get();
  // A label is left out on purpose: clearing the unit has to return it along with the canvas.
  canvas->ShowFightPopUpText("1", 0, 0, 1);
  first->Clear();
  EXPECT_FALSE(first->headInfo);
  EXPECT_FALSE(first->fightPopCv);
  EXPECT_TRUE(Out("HeadInfo").empty());
  EXPECT_TRUE(Out("PopUpCache").empty());
  EXPECT_FALSE(bar->self);
  // The cached templates outlive the unit, so the next one can be served from the pool.
  EXPECT_TRUE(RoleManager::Instance()->headInfoCache);
  EXPECT_TRUE(RoleManager::Instance()->fightPopCache);

  SceneEntity* second = Unit(102, Vector3(5.5f, 0.5f, 10));
  second->LoadHeadCall();
  second->LoadFightPopCvCall();
  // The same pointers as before, so what follows tests reused objects: any link to the first unit
  // that survived its Clear would show here.
  EXPECT_EQ(second->headInfo.Get(), bar) << "reused from the pool";
  EXPECT_EQ(second->fightPopCv.Get(), canvas);
  EXPECT_EQ(bar->self.Get(), second);
  Step();
  // Floored from (5.5, 0.5 + 2).
  ExpectNear(Local(bar), Vector3(5, 2, 0), "it follows the new unit's mount");
}

TEST_F(HeadInfoTest, FightersGetBothOnceTheirModelAttachesIdleModeFightersACanvasAndGuardsNeither) {
  Models();
  RoleManager* roles = RoleManager::Instance();
  SceneObject* idleParent = SceneObject::Create("idle");
  roles->AddFighter(101, "1001", 1, Vector3(1, 0, 10), Vector3::Zero, Vector3::One);
  roles->AddGuaJiFighter(102, 1001, idleParent->GetTransform());
  roles->AddShouHu(103, "1001", 1, Vector3::Zero, Vector3::One);
  SceneEntity* fighter = nullptr;
  SceneEntity* idle = nullptr;
  SceneEntity* guard = nullptr;
  // Models attach some frames after the call, so the units are looked up anew on each pass until
  // they exist. A skillCom is taken as the sign that the model is there; ten steps are the limit,
  // after which the assertions below report who is missing.
  for (int i = 0; i < 10; ++i) {
    fighter = RoleManager::GetSceneEntityById(101);
    idle = RoleManager::GetSceneEntityById(102);
    guard = RoleManager::GetSceneEntityById(103);
    if (fighter && idle && guard && fighter->skillCom && idle->skillCom && guard->skillCom) break;
    Step();
  }
  ASSERT_TRUE(fighter && fighter->skillCom) << "the fighter's model never attached";
  ASSERT_TRUE(idle && idle->skillCom);
  ASSERT_TRUE(guard && guard->skillCom);
  EXPECT_TRUE(fighter->headInfo);
  EXPECT_TRUE(fighter->fightPopCv);
  EXPECT_FALSE(idle->headInfo);
  EXPECT_TRUE(idle->fightPopCv);
  EXPECT_FALSE(guard->headInfo);
  EXPECT_FALSE(guard->fightPopCv);
  // The companions exist already, but HeadPoint is looked at after one more frame.
  Step();
  ASSERT_TRUE(fighter->headInfo->HeadPoint);
  EXPECT_EQ(fighter->headInfo->HeadPoint->GetSceneObject()->Name(), "HeadPoint");
  // A bar and a canvas for the fighter and a canvas for the idle-mode one: 2 + 1 = 3.
  EXPECT_EQ(Out("HeadInfo").size(), 3u);
  roles->Clear();
  EXPECT_TRUE(Out("HeadInfo").empty()) << "clearing the fight hands every bar and canvas back";
}

TEST_F(HeadInfoTest, ScriptsHearOfBothAndReachTheirMembers) {
  // Comes before anything else because it starts the Lua state that `L` refers to and loads the
  // FightLogic functions that log the ids.
  Scripts();
  engine::LuaState& L = *lua->mainLua();
  SceneEntity* unit = Unit(101, Vector3(0, 0, 10), 2);
  unit->charData->grade = 12;
  // Drive does from a script what the other tests do from C++. Its locals end with the call, so
  // what C++ should check is gathered in the global `seen`. The range gets 0.5 at both ends,
  // unlike the template's 0.2 and 1, so reading 0.5 back proves that the assignment took effect.
  L.DoString(R"(
    function Drive(u)
      u:LoadHeadCall()
      u:LoadFightPopCvCall()
      local bar = u.headInfo
      local r = RangeDefine.New()
      r.min, r.max = 0.5, 0.5
      bar.interval = r
      bar:InitHead()
      bar:UpdateHp(0.25)
      bar:SetHeadType(0)
      local cv = u.fightPopCv
      cv:ShowFightPopUpText("-7", 0, 1, 1)
      cv:ShowFightPopUpText("-8", 2, 2, 1, "burn")
      cv:ShowFightPopUpSkillName("Slash", 1)
      seen = { id = bar.self.id, longest = bar.interval.max, layer = cv.hpPopCvTrans ~= nil,
               bound = cv.selfTrans == u.Trans, cached = RoleManager.GetInstance().headInfoCache ~= nil }
    end
    function Clear(u) u.fightPopCv:Clear(); u.headInfo:Clear(); return u.headInfo.self == nil end
  )");
  L.GetFunction("Drive").Call(unit);
  EXPECT_EQ(zr5::test::Eval<int>(L, "seen.id"), 101);
  EXPECT_FLOAT_EQ(zr5::test::Eval<float>(L, "seen.longest"), 0.5f);
  EXPECT_TRUE(zr5::test::Eval<bool>(L, "seen.layer"));
  EXPECT_TRUE(zr5::test::Eval<bool>(L, "seen.bound"));
  EXPECT_TRUE(zr5::test::Eval<bool>(L, "seen.cached"));
  HeadInfo* bar = unit->headInfo.Get();
  ASSERT_NE(bar, nullptr);
  // No frame has run since the script set 0.25, so the HP slider must have moved at once.
  EXPECT_FLOAT_EQ(bar->hpSlider->Value(), 0.25f);
  EXPECT_EQ(bar->labGrade->text, "12");
  EXPECT_EQ(unit->fightPopCv->hpPopCvTrans->ChildCount(), 2);
  EXPECT_EQ(unit->fightPopCv->skillPopCvTrans->ChildCount(), 1);
  // A single "101" also shows that the script was told once; a repeated call would read "101,101".
  EXPECT_EQ(zr5::test::Eval<std::string>(L, "table.concat(FightLogic.heads, ',')"), "101");
  EXPECT_EQ(zr5::test::Eval<std::string>(L, "table.concat(FightLogic.canvases, ',')"), "101");
  // The script clears the canvas first and the bar second, then reads the bar once more to report
  // that its unit is gone.
  EXPECT_TRUE(L.GetFunction("Clear").Call<bool>(unit));
  EXPECT_TRUE(Out("PopUpCache").empty());
}

}  // namespace
