/*
 * Runs the RoleManager against a live Lua state and a character pool filled with small templates,
 * and checks its lists, the units and scenes it spawns, and what it tells the scripts. SetUp
 * starts Lua with a script that notes each call in a table, which Calls() reads back as one
 * string. Templates() has to come before units or scenes are requested, because the pool supplies
 * their prefabs. The tests step the engine before they look at results. The lists and hooks are
 * static members shared between tests, which is why the fixture resets the hooks and the engine at
 * the end.
 */
#include "fight/role_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/pool/spawn_pool.h"
#include "engine/scene/scenes.h"
#include "fight/character_entity.h"
#include "fight/fight_lua.h"
#include "fight/fight_types.h"
#include "fight/scene_entity.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "resources/pool_cache/lua_cache_pool.h"
#include "skill/skill_effect_cache.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "ui/panels/panel_manager.h"

namespace {

using engine::Engine;
using engine::SceneObject;
using engine::Vector3;

// The scripts' side of the registry: every FightData, FightLogic, LiLianPanel and Game call, in order.
constexpr const char* kScripts = R"(
  function Main() end
  calls = {}
  local function note(s) table.insert(calls, s) end
  FightData = {
    AddFighter = function(u) note("AddFighter " .. u.id) end,
    AddShouHu = function(u) note("AddShouHu " .. u.id) end,
    AddShenShou = function(u) note("AddShenShou " .. u.id) end,
    DeleteFighter = function(id) note("DeleteFighter " .. id) end,
    DeleteShouHu = function(u) note("DeleteShouHu") end,
    DeleteShenShou = function(u) note("DeleteShenShou") end,
  }
  FightLogic = {
    AddFighterEntity = function(u) note("AddFighterEntity " .. u.id) end,
    AddFighterEntityHead = function(u) end,
    AddFighterEntityPopCv = function(u) end,
  }
  LiLianPanel = { CreateFighterEnd = function(id) note("CreateFighterEnd " .. id) end }
  Game = { ChangeSceneClear = function() note("Game.ChangeSceneClear") end }
  ENTITYCREATE = {
    InitClientNpcData = function(d, pos) d.name = "npc"; note("InitClientNpcData " .. pos.y) end,
  }
  function Calls() return table.concat(calls, ", ") end
  function Reset() calls = {} end
)";

// Each test starts with a fresh package folder and a running Lua state, but without templates, so
// a test can leave them out or take only some.
class RoleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    // The scripts are read as plain files, so the Main.lua written below can be used without
    // packing it into a bundle.
    Brimwick::AppConst::LuaBundleMode = false;
    RegisterFightTypes();
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", kScripts);
    // The hook must be in place before InitStart, which brings up the state it binds. Without the
    // fight bindings the scripts could not read fields such as u.id.
    Brimwick::LuaManager::stateHooks.Install({.bind = [](engine::LuaState& l) { Brimwick::BindFight(l); }});
    lua = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    lua->InitStart(nullptr);
    // A fatal failure here also skips the test body, which would otherwise dereference a null
    // state in Calls().
    ASSERT_NE(lua->mainLua(), nullptr);
    roles = RoleManager::Instance();
  }
  void TearDown() override {
    // The hooks are static and outlive the fixture; left installed, they would carry over into the
    // next test.
    Brimwick::LuaManager::stateHooks.Reset();
    RoleManager::effectPoolClear.Reset();
    Engine::Reset();
  }

  // The unit template "fightEntity" and the models "1001" and "2001" held by the character pool, and the
  // battle scene "9001"; `unit` false leaves the unit template out.
  void Templates(bool unit = true) const {
    Quillmore::PoolCache::CachePoolAsync* pool = roles->Cache->NormalPool();
    if (unit) {
      SceneObject* entity = SceneObject::CreatePrototype("fightEntity");
      auto* holder = entity->AddComponent<CharacterEntity>();
      entity->AddComponent<SceneEntity>()->charEntity = holder;
      pool->SpawnPrefabPool(entity);
    }
    for (const char* name : {"1001", "2001"}) {
      SceneObject* model = SceneObject::CreatePrototype(name);
      for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
        SceneObject::Create(point, model->GetTransform());
      pool->SpawnPrefabPool(model);
    }
    pool->SpawnPrefabPool(SceneObject::CreatePrototype("9001"));
    // The model holder asks the bundle map whether a model is installed; the pool holds the templates.
    package_.Folder().Write("persistent/zr5/bundlemap.txt",
                            "rolemodels/char/1001|models.ab|0\nrolemodels/char/2001|models.ab|0\n"
                            "rolemodels/shouhu/1001|models.ab|0\nrolemodels/shenshou/2001|models.ab|0\n");
    // The bundle can stay empty because the models are spawned from the pool and not read from it.
    package_.Folder().Write("persistent/zr5/models.ab", "");
    // The map is loaded last, once both the map file and the bundle it names are on disk.
    Quillmore::AssetBundleManager::Instance()->LoadAssetbundleMap();
  }

  // Joins the noted calls with ", " in the order they came; no calls give an empty string.
  std::string Calls() { return zr5::test::Eval<std::string>(*lua->mainLua(), "Calls()"); }
  void ResetCalls() { lua->mainLua()->DoString("Reset()", "=reset"); }
  // Three frames by default, which the tests allow for a requested unit or scene to arrive and
  // attach its model.
  static void Step(int n = 3) {
    for (int i = 0; i < n; ++i) Engine::Get().Step(0.05f);
  }

  zr5::test::TempPackage package_;
  Brimwick::LuaManager* lua = nullptr;
  RoleManager* roles = nullptr;
};

TEST_F(RoleManagerTest, AudioListenerIsAKeptRootThatOutlivesSceneLoads) {
  // The next scene builds nothing, so a listener found after the load can only be the one kept
  // from before.
  engine::Scenes::Register("Next", [] {});
  EXPECT_FALSE(roles->audioListener);
  roles->CreateAudioListener();
  ASSERT_TRUE(roles->audioListener);
  SceneObject* holder = roles->audioListener->GetSceneObject();
  EXPECT_EQ(holder->Name(), "AudioListener");
  EXPECT_EQ(holder->ParentObject(), nullptr);
  // Being a root in the kept scene is what carries the object over a scene load; under a parent in
  // the current scene it would go with that parent.
  EXPECT_EQ(holder->SceneHandle(), Engine::Get().KeptSceneHandle());
  engine::Scenes::Load("Next");
  Step(2);
  EXPECT_TRUE(roles->audioListener);
  EXPECT_EQ(SceneObject::Find("AudioListener"), holder);
}

TEST_F(RoleManagerTest, EveryKindEntersItsListAndClearEmptiesThemWithOneDeletePerUnit) {
  Templates();
  roles->AddFighter(101, "1001", 1, Vector3(1, 0, 0), Vector3::Zero, Vector3::One);
  roles->AddShouHu(102, "1001", 1, Vector3::Zero, Vector3::One);
  roles->AddShenShou(203, "2001", 2, Vector3::Zero, Vector3(2, 2, 2));
  Step();
  // A fatal check, because the lookups below would otherwise work on units that did not arrive.
  ASSERT_EQ(RoleManager::sceneEntities().Count(), 3);
  EXPECT_EQ(RoleManager::fighters.size(), 1u);
  EXPECT_EQ(RoleManager::shouHuList.size(), 1u);
  ASSERT_EQ(RoleManager::shenShouList.size(), 1u);
  SceneEntity* beast = RoleManager::GetSceneEntityById(203);
  ASSERT_NE(beast, nullptr);
  EXPECT_EQ(beast->GetSceneObject()->Name(), "shenshou_203");
  EXPECT_EQ(beast->entityType, RoleManager::EntityType::EntityType_ShenShou);
  EXPECT_EQ(beast->charData->camp, 2);
  EXPECT_EQ(beast->charData->shape, "") << "only fighters keep their model number";
  EXPECT_EQ(beast->GetTransform()->LocalScale(), Vector3(2, 2, 2));
  EXPECT_TRUE(beast->skillCom) << "its model attached";
  // AddFighterEntity comes between the fighter and the guard, so the fighter's model was attached
  // before the guard was announced.
  EXPECT_EQ(Calls(), "AddFighter 101, AddFighterEntity 101, AddShouHu 102, AddShenShou 203")
      << "guards and beasts make no call when their model attaches";

  // The handle is taken while the unit lives. After the clear the raw pointer may dangle, whereas
  // the handle can still be asked and turns false.
  engine::Handle<SceneEntity> beastHandle(beast);
  ResetCalls();
  roles->Clear();
  EXPECT_EQ(RoleManager::sceneEntities().Count(), 0);
  EXPECT_TRUE(RoleManager::fighters.empty());
  EXPECT_TRUE(RoleManager::shouHuList.empty());
  EXPECT_TRUE(RoleManager::shenShouList.empty());
  EXPECT_EQ(Calls(), "DeleteFighter 101, DeleteShouHu, DeleteShenShou");
  // The lists are empty right after Clear(), but the object itself is given one more frame to be
  // destroyed.
  Step(1);
  EXPECT_FALSE(beastHandle) << "the unit object was destroyed";
}

TEST_F(RoleManagerTest, AMissingUnitTemplateIsLoggedAndRegistersNothing) {
  // The models and the battle scene are still there, so the unit template is the only thing that
  // can fail.
  Templates(false);
  engine::LogCapture log;
  roles->AddFighter(101, "1001", 1, Vector3::Zero, Vector3::Zero, Vector3::One);
  roles->AddGuaJiFighter(102, 1001, nullptr);
  Step();
  std::size_t errors = 0;
  // Matches the message by its start only (find gives 0), so text after the path may vary. One
  // error is expected for each of the two requests.
  for (const auto& e : log.Entries())
    if (e.level == engine::LogLevel::Error && e.message.find("Role load error!Prefab/other/fightEntity") == 0)
      ++errors;
  EXPECT_EQ(errors, 2u);
  EXPECT_EQ(RoleManager::sceneEntities().Count(), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(RoleManagerTest, AnIdleModeFighterOnARegisteredIdReplacesTheEntryAndHandsTheEarlierUnitBack) {
  Templates();
  SceneObject* parent = SceneObject::Create("idle");
  roles->AddGuaJiFighter(102, 1001, parent->GetTransform());
  Step();
  SceneEntity* first = RoleManager::GetSceneEntityById(102);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTransform()->Parent(), parent->GetTransform());
  // The model number goes in as the int 1001 and is kept as the string "1001".
  EXPECT_EQ(first->charData->shape, "1001");
  engine::Handle<SceneEntity> earlier(first);
  // By instance id: the new unit may take the old one's freed address.
  const int firstId = first->GetInstanceID();
  ResetCalls();
  // The same unit id with another model: the entry for 102 must end up on the new unit, and the
  // earlier unit must leave the scene.
  roles->AddGuaJiFighter(102, 2001, parent->GetTransform());
  Step();
  SceneEntity* second = RoleManager::GetSceneEntityById(102);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetInstanceID(), firstId);
  EXPECT_FALSE(earlier) << "the earlier unit is not left behind in the scene";
  EXPECT_EQ(Calls(), "CreateFighterEnd 102") << "the entry was replaced without registry calls";
  engine::Handle<SceneEntity> later(second);
  // Clearing also checks ownership: the replacing unit is destroyed through the lists, so it was
  // registered and not merely spawned.
  roles->Clear();
  Step(1);
  EXPECT_FALSE(later);
}

TEST_F(RoleManagerTest, BattleScenesLoadUnderTheirNumberAndCloseOnce) {
  Templates();
  int loaded = 0;
  roles->CloseFight(7);  // never loaded: nothing
  roles->LoadFightScene(7, "9001", [&loaded] { ++loaded; });
  Step();
  EXPECT_EQ(loaded, 1);
  // Checked with count() first, because operator[] on the map would itself insert an empty entry
  // for 7 and hide a missing one.
  ASSERT_TRUE(RoleManager::sceneList.count(7));
  // The instance is named after the prefab and the number it was loaded under, here "9001" and 7.
  EXPECT_EQ(RoleManager::sceneList[7]->Name(), "9001_7");
  engine::Handle<SceneObject> first = RoleManager::sceneList[7];

  // The same number again: the earlier instance is closed first, so one stays and it can be closed.
  roles->LoadFightScene(7, "9001", [&loaded] { ++loaded; });
  Step();
  EXPECT_EQ(loaded, 2);
  engine::Handle<SceneObject> second = RoleManager::sceneList[7];
  EXPECT_FALSE(first) << "the earlier instance was closed";
  ASSERT_TRUE(second);
  roles->CloseFight(7);
  Step(1);
  EXPECT_FALSE(second);
  EXPECT_TRUE(RoleManager::sceneList.count(7)) << "the entry stays";
  // The entry for 7 is still there but its object is gone, so a second close must cope with a dead
  // entry.
  roles->CloseFight(7);

  engine::LogCapture log;
  roles->LoadFightScene(8, "absent", [&loaded] { ++loaded; });
  Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Role load error!Prefab/Scene/absent"));
  EXPECT_EQ(loaded, 2) << "no callback without a scene";
  // A failed load leaves no entry, so number 8 is as unknown as one that was never requested.
  EXPECT_FALSE(RoleManager::sceneList.count(8));
}

TEST_F(RoleManagerTest, SummonModelsThatAreNotInstalledAreSkipped) {
  Templates();
  roles->PreLoadSummonModel();
  Step();
  // A preloaded model would show up as a spawned or a despawned instance, so both lists are
  // checked for each template.
  for (const auto& [name, pool] : roles->Cache->NormalPool()->MainPool()->TemplatePools())
    EXPECT_TRUE(pool->Spawned().empty() && pool->Despawned().empty()) << name << " has instances";
}

TEST_F(RoleManagerTest, TheSceneChangeClearEndsWhatBelongsToTheSceneInOrder) {
  Templates();
  std::vector<std::string> order;
  // The hook notes its call in a local vector, so the check below also shows that it ran exactly
  // once.
  RoleManager::effectPoolClear.Install([&order] { order.push_back("effects"); });
  roles->AddFighter(101, "1001", 1, Vector3::Zero, Vector3::Zero, Vector3::One);
  Step();
  SceneObject* effect = SkillEffectCache::SkillEffectPool()
                            .Spawn(SceneObject::CreatePrototype("eff"), nullptr)
                            ->GetSceneObject();
  // The effect is not destroyed here: it is moved and returned to its pool, and goes only when the
  // scene change clears that pool.
  RoleManager::RecycleEffect(effect);
  EXPECT_EQ(effect->GetTransform()->LocalPosition(), Vector3(1, 1, 1)) << "moved before it goes back";
  engine::Handle<SceneObject> pooled(effect);
  ResetCalls();
  roles->ChangeSceneClear();
  EXPECT_EQ(order, std::vector<std::string>{"effects"});
  EXPECT_EQ(RoleManager::sceneEntities().Count(), 0);
  // The fighter is deleted before the scripts' own clear runs, so they hear of the unit's end
  // while their fight data is still in place.
  EXPECT_EQ(Calls(), "DeleteFighter 101, Game.ChangeSceneClear") << "the script hears it last";
  Step(1);
  EXPECT_FALSE(pooled) << "the skill-effect pool went with its instances";
}

TEST_F(RoleManagerTest, AClientUnitsRecordIsFilledByTheScripts) {
  // The record lives on the stack and is handed to Lua by reference. The script notes pos.y, hence
  // the 2 from (1, 2, 3), and writes the name straight into it.
  EntityData record;
  record.InitClientData(Vector3(1, 2, 3));
  EXPECT_EQ(Calls(), "InitClientNpcData 2");
  EXPECT_EQ(record.name, "npc") << "the scripts wrote into this record, not a copy";
}

}  // namespace
