#pragma once
// Template skills for the tests: skill templates written as object templates into the bundle
// "skill/common.ab", fight units with a casting component registered by id, and two small parts of the
// tests' own that follow the part protocol: a waiting part that finishes when its started delay has run
// out (and at once when it is made with effects off), and a hit part that finishes on either hit message.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/core/type_info.h"
#include "fight/fight_manager.h"
#include "fight/pose/ani_player.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "skill/template/cast_skill.h"
#include "skill/template/skill_base.h"
#include "skill/template/template_types.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace zr5::test {

class TestWaitPart : public SkillBase {
  ZR5_TYPE(TestWaitPart, SkillBase, "Tests.TestWaitPart")

 public:
  static void Describe(engine::TypeBuilder<TestWaitPart>& t) { t.Field("delay", &TestWaitPart::delay); }
  void StartSkill(float speed) override {
    ++starts;
    if (destroyed) return;
    delay = SpeedDelay(delay, speed);
    started = true;
  }
  float delay = 0;
  int starts = 0;
  bool started = false;

 protected:
  void OnCreate() override {
    if (!enableParticle) DestroySelf();
  }
  void OnUpdate() override {
    if (destroyed || !started) return;
    delay -= engine::Time::DeltaTime();
    if (delay <= 0) DestroySelf();
  }
};

class TestHitPart : public SkillBase {
  ZR5_TYPE(TestHitPart, SkillBase, "Tests.TestHitPart")

 public:
  static void Describe(engine::TypeBuilder<TestHitPart>& t) {
    t.Method("ApplyTargetEvent", &TestHitPart::ApplyTargetEvent)
        .Method("ClearTargetEvent", &TestHitPart::ClearTargetEvent);
  }
  void ApplyTargetEvent() {
    if (destroyed) return;
    ++applied;
    ++appliedInRun;
    DestroySelf();
  }
  void ClearTargetEvent() {
    if (destroyed) return;
    ++cleared;
    DestroySelf();
  }
  int applied = 0;
  int cleared = 0;
  // Every application of the run, readable once the parts that counted are gone.
  static inline int appliedInRun = 0;
};

class TemplateSkillTest : public ::testing::Test {
 protected:
  using Json = nlohmann::json;

  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    RegisterSkillTemplateTypes();
    engine::TypeRegistry::Register<TestWaitPart>();
    engine::TypeRegistry::Register<TestHitPart>();
    std::filesystem::create_directories(Brimwick::Util::DataPath());
  }
  void TearDown() override {
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
    engine::Time::SetTimeScale(1);
    QV::Ostrel::AniPlayer::ActSpeed = 1;
    SkillBase::ClearCache();
  }

  // A component of a template.
  static Json Part(const std::string& type, Json fields = Json::object()) {
    return {{"type", type}, {"fields", std::move(fields)}};
  }
  // The bundle with these templates (name -> root components, a Skill first as a rule; a name with a folder
  // is a whole template path) and its map, and
  // plain effect templates "Effect/<name>" that the skills' fields may name as {"asset": "<name>"}; effect
  // trees are effect templates written as given (a template's root object), and the other entries (file
  // name in "assets/res/effect/" -> kind and text) assets the templates may name, materials say.
  using Entries = std::map<std::string, std::pair<engine::AssetType, std::string>>;
  void Templates(const std::map<std::string, Json>& templates, const std::vector<std::string>& effects = {},
                 const std::map<std::string, Json>& effectTrees = {}, const Entries& entries = {}) const {
    engine::BundleWriter w("skill/common.ab");
    std::string map;
    for (const auto& [file, entry] : entries) w.Add("assets/res/effect/" + file, entry.first, entry.second);
    for (const std::string& effect : effects)
      w.Add("assets/res/effect/" + effect + ".prefab", engine::AssetType::Template,
            Json{{"name", effect}}.dump());
    for (const auto& [effect, tree] : effectTrees)
      w.Add("assets/res/effect/" + effect + ".prefab", engine::AssetType::Template, tree.dump());
    for (const auto& [name, components] : templates) {
      // A name with a folder ("Prefab/Skill/buff/12") is the template's whole path.
      const bool whole = name.find('/') != std::string::npos;
      const std::string path = whole ? name : std::string(CastSkill::kTemplateFolder) + name;
      Json root = {{"name", whole ? name.substr(name.rfind('/') + 1) : name}, {"components", components}};
      w.Add("assets/res/" + path + ".prefab", engine::AssetType::Template, root.dump());
      map += engine::AsciiLower(path) + "|skill/common.ab|0\n";
    }
    WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / "skill/common.ab", w.Finish());
    engine::BundleWriter m("Android");
    m.Add("AssetBundleManifest", engine::AssetType::Manifest,
          engine::BundleManifest::ToText({{"skill/common.ab", {}}}));
    WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / "android.ab", m.Finish());
    package_.Folder().Write("persistent/zr5/bundlemap.txt", map);
    Quillmore::AssetBundleManager& manager = *Quillmore::AssetBundleManager::Instance();
    manager.LoadAssetbundleMap();
    manager.LoadManifest();
  }

  // A registered unit (its object named `name`) carrying a casting component, at `at`.
  static SceneEntity* Unit(int id, const std::string& name, engine::Vector3 at = {}) {
    engine::SceneObject* object = engine::SceneObject::Create(name);
    object->GetTransform()->SetLocalPosition(at);
    auto* unit = object->AddComponent<SceneEntity>();
    unit->id = id;
    object->AddComponent<CastSkill>();
    RoleManager::sceneEntities().Set(id, engine::Handle<SceneEntity>(unit));
    return unit;
  }
  static CastSkill* Caster(SceneEntity* unit) { return unit->GetSceneObject()->GetComponent<CastSkill>(); }

  // StartSkill with no target and no groups.
  static Skill* Start(CastSkill* caster, int id, const std::string& name) {
    return caster->StartSkill(id, name, 0, {}, false, {}, {});
  }

  static void Step(int n = 1, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
  }

  TempPackage package_;
};

}  // namespace zr5::test
