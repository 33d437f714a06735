#pragma once
// The frame-event handlers on their own: a battle scene of anchors (side 1's slots along z = 0, side 2's
// along z = 10, x = slot), hero units from the skill tests' model template standing on their slots and
// registered by id, the effect templates "hit" and "arrow" in the skill-effect pool, and the scripts'
// FightLogic.UseSkillDoDamage recording its calls in real LuaJIT. Events are fired through the registry
// as the fight manager does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "fight/fight_lua.h"
#include "fight/fight_manager.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "foundation/config/app_const.h"
#include "skill/skill_data.h"
#include "skill/skill_effect_cache.h"
#include "skill/skill_hero.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace zr5::test {

class SkillEventTest : public SkillHeroTest {
 protected:
  using Vector3 = engine::Vector3;
  using EventRecord = std::shared_ptr<Zal::Skill::G_SkillEvent>;

  void SetUp() override {
    SkillHeroTest::SetUp();
    Brimwick::AppConst::LuaBundleMode = false;
    Brimwick::LuaManager::stateHooks.Install({.bind = [](engine::LuaState& l) { Brimwick::BindFight(l); }});
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      FightData = {}
      function FightData.AddFighter(u) end
      function FightData.DeleteFighter(id) end
      FightLogic = { damage = {} }
      function FightLogic.UseSkillDoDamage(i, n) table.insert(FightLogic.damage, i .. "," .. n) end
      function Damage() return table.concat(FightLogic.damage, " ") end
    )");
    lua = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
    FightManager::Instance();
    scene = MakeBattleScene();
    MakeTemplate({{"idle.QVAni", 20, 0}, {"attack.QVAni", 30, 0}, {"hurt.QVAni", 10, 0}},
                 R"({"SkillList": []})");
    for (const char* effect : {"hit", "arrow"})
      SkillEffectCache::SkillEffectPool().SpawnPrefabPool(engine::SceneObject::CreatePrototype(effect));
  }
  void TearDown() override {
    Zal::Skill::SkillEventManager::Inst().OnClear();
    RoleManager::sceneEntities().Clear();
    FightManager::Instance()->fightSpeed(1);
    FightManager::_dmgIndex = 0;
    FightManager::_artCount = 0;
    SkillEffectCache::cache()->Destroy();
    Brimwick::LuaManager::stateHooks.Reset();
    engine::Tweens::KillAll();
    SkillHeroTest::TearDown();
  }

  // A hero of the camp its id says, on its slot, registered by id.
  SceneEntity* Hero(int id) {
    SceneEntity* unit = SpawnUnit(id > 200 ? 2 : 1, id);
    EXPECT_TRUE(unit->skillCom) << "the model never attached";
    unit->GetTransform()->SetPosition(scene->GetPlayerPos(id));
    RoleManager::sceneEntities().Set(id, engine::Handle<SceneEntity>(unit));
    return unit;
  }

  static EventRecord Event(std::string name) {
    auto e = std::make_shared<Zal::Skill::G_SkillEvent>();
    e->EventName = std::move(name);
    return e;
  }
  static void Fire(const EventRecord& e, SceneEntity* unit) {
    Zal::Skill::SkillEventManager::Inst().DoEventNew(e, unit);
  }
  // The damage points of an attack of `count` from index 1, as its start sets them.
  static void StartAttack(int count) {
    FightManager::_dmgIndex = 1;
    FightManager::_artCount = count;
  }
  std::string Damage() { return Eval<std::string>(*lua->mainLua(), "Damage()"); }

  static void Step(int n = 1, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
  }
  static bool Pooled(engine::Transform* t) { return SkillEffectCache::SkillEffectPool().IsSpawned(t); }

  TempPackage package;
  Brimwick::LuaManager* lua = nullptr;
  SceneComponent* scene = nullptr;
};

}  // namespace zr5::test
