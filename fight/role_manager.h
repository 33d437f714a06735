#pragma once
// RoleManager: the registry and factory of fight units, a component singleton. Scripts ask it for fighters,
// guards and divine beasts; it instantiates the unit template, loads the unit's model, registers the unit by
// id and tells the scripts' FightData whenever a unit enters or leaves the registry. It also loads and
// closes battle scene templates, lends skill effects from the skill-effect pool and makes the application's
// audio listener. The registry and kind lists are shared by the whole process. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"
#include "fight/character_cache.h"
#include "foundation/collections/observable_dictionary.h"
#include "foundation/services/singleton.h"

class SceneEntity;

class RoleManager : public Quillmore::Singleton<RoleManager> {
  ZR5_TYPE(RoleManager, Quillmore::Singleton<RoleManager>, "RoleManager")

 public:
  // Kinds of unit.
  enum class EntityType : int {
    EntityType_None = 0,
    EntityType_Fighter = 1,
    EntityType_ShouHu = 2,
    EntityType_ShenShou = 3
  };

  // The placeholder model of a model path the installed content lacks.
  static constexpr std::string_view BUCKET_PATH = "RoleModels/Other/bucket/bucket";

  enum class CampType : int { CAMP_ALL = 0, CAMP_MINE = 1, CAMP_ENEMY = 2 };

  static constexpr std::string_view kEntityPrefab = "Prefab/other/fightEntity";

  using Registry = Quillmore::ObservableDictionary<int, engine::Handle<SceneEntity>>;

  static RoleManager* GetInstance() { return Instance(); }

  // The registry (unit id -> unit) and the kind lists its events keep, in registration order.
  static Registry& sceneEntities();
  static inline std::vector<engine::Handle<SceneEntity>> fighters, shouHuList, shenShouList;
  // Loaded battle scene instances by function number.
  static inline std::map<int, engine::Handle<engine::SceneObject>> sceneList;

  // Starts the fighter routine: the unit template is loaded, a unit under `id` is replaced, the new unit is
  // placed, registered (FightData.AddFighter) and its model "RoleModels/Char/{resNo}" starts loading; once
  // attached the unit gets its skill controller, FightLogic.AddFighterEntity is called and the unit gets its
  // head bar and pop-up canvas.
  void AddFighter(int id, std::string resNo, int camp, engine::Vector3 pos, engine::Vector3 rotation,
                  engine::Vector3 modelScale);
  // Guards and divine beasts stand at their camp's centre; no script call when their model attaches.
  void AddShouHu(int id, std::string resNo, int camp, engine::Vector3 rotation, engine::Vector3 scale);
  void AddShenShou(int id, std::string resNo, int camp, engine::Vector3 rotation, engine::Vector3 scale);
  // Starts the idle-mode fighter routine: the unit is parented under `parentGo` keeping its world placement
  // and stored under `id` (an existing entry is replaced without events); once its model attaches it gets
  // its skill controller and pop-up canvas and LiLianPanel.CreateFighterEnd(id) is called.
  void AddGuaJiFighter(int id, int resNo, engine::Transform* parentGo);
  // The summon models, in the order PreLoadSummonModel warms the model pool with them.
  static inline const std::vector<std::string> SUMMON_MODEL_PATHS{
      "20035", "20010", "31029", "31001", "20012", "20013", "31004", "20064", "20009",
      "32006", "20004", "31014", "20003", "31028", "31005", "31008", "31010", "20005",
      "20015", "20007", "20014", "31018", "20006", "31021", "31003"};
  // Loads each installed summon model once and leaves one ready instance of it in the pool.
  void PreLoadSummonModel();
  // The registered unit, or none.
  static SceneEntity* GetSceneEntityById(int id);
  // Removes the unit (the removed event first), clears it and hands its object back to the pool.
  void DeleteEntity(int id);
  // Clears and hands back every unit, then empties the lists and the registry (the scripts hear one delete
  // per unit, after the units were cleared).
  void Clear();
  // Starts the scene routine: "Prefab/Scene/{resNo}" instantiated as "{resNo}_{funcNo}", kept under
  // `funcNo`; `action` is called when given and the template loaded.
  void LoadFightScene(int funcNo, std::string resNo, std::function<void()> action);
  // Hands the scene instance of `funcNo` back to the pool; the entry stays.
  void CloseFight(int funcNo);
  // Does nothing (the camera code calls it around skill cameras).
  void ShowHideHead(bool /*show*/, int /*camp*/) {}

  // Ends everything that belongs to a scene, in this order: the sound manager's sounds, the units (Clear),
  // the panels, the shared effect pool (the installed effect-pool clear), the skill-effect cache, the
  // script object cache, outside bundle mode the memory clean, and then the script's Game.ChangeSceneClear.
  void ChangeSceneClear();
  // The shared effect pool's clear, which belongs to a library above the fight; the start-up composition
  // installs it. Without one that step is skipped. Main thread; an engine reset keeps it.
  static void SetEffectPoolClear(std::function<void()> clear);
  // Loads the effect template of every path in order through the skill-effect pool (LoadCachePrefabBundle);
  // the templates are not kept here.
  static void AsyncLoadOneHeroAllEffect(const std::vector<std::string>& pathList);

  // The battle camera, set by the scripts; the skill code's camera shakes read it. None by default.
  engine::Handle<engine::Camera> mainCamera;

  // Makes a new object "AudioListener" with an audio listener at the scene root, kept across scene loads,
  // and stores the listener in audioListener. The start scene calls it once.
  void CreateAudioListener();

  // The listener CreateAudioListener made; none before.
  engine::Handle<engine::AudioListener> audioListener;
  // The head bar and pop-up canvas templates, loaded by the first unit that asks for one.
  engine::Handle<engine::SceneObject> headInfoCache;
  engine::Handle<engine::SceneObject> fightPopCache;
  // The character pools, made and initialised when the manager wakes.
  std::unique_ptr<Quillmore::RoleEntity::CharacterCache> Cache;

  // Effects on the skill-effect pool (SkillEffectCache): the template at `path`, or none after the warning
  // "can't find asset: "; an inactive instance of it under `parent`; giving one back.
  static engine::SceneObject* LoadCachePrefabBundle(std::string_view path);
  static engine::SceneObject* CreateEffect(std::string_view path, engine::Transform* parent);
  static void RecycleEffect(engine::SceneObject* effGo);

 protected:
  void Init() override;

 private:
  engine::Routine AddUnitRoutine(int id, std::string resNo, int camp, EntityType kind, engine::Vector3 pos,
                                 engine::Vector3 rotation, engine::Vector3 scale);
  engine::Routine AddGuaJiRoutine(int id, int resNo, engine::Handle<engine::Transform> parentGo);
  engine::Routine PreLoadRoutine();
  engine::Routine LoadSceneRoutine(int funcNo, std::string resNo, std::function<void()> action);
  void HandBack(SceneEntity* unit);
};
