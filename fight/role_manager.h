#pragma once
// RoleManager: the registry and factory of fight units, a component singleton. So far it carries the
// application's audio listener, the character pools and the effect operations on the skill-effect pool.

#include <memory>
#include <string_view>

#include "engine/audio/audio_listener.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "fight/character_cache.h"
#include "foundation/singleton.h"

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

  static RoleManager* GetInstance() { return Instance(); }

  // Makes a new object "AudioListener" with an audio listener at the scene root, kept across scene loads,
  // and stores the listener in audioListener. The start scene calls it once.
  void CreateAudioListener();

  // The listener CreateAudioListener made; none before.
  engine::Handle<engine::AudioListener> audioListener;
  // The character pools, made and initialised when the manager wakes.
  std::unique_ptr<Quillmore::RoleEntity::CharacterCache> Cache;

  // Effects on the skill-effect pool (SkillEffectCache): the template at `path`, or none after the warning
  // "can't find asset: "; an inactive instance of it under `parent`; giving one back.
  static engine::SceneObject* LoadCachePrefabBundle(std::string_view path);
  static engine::SceneObject* CreateEffect(std::string_view path, engine::Transform* parent);
  static void RecycleEffect(engine::SceneObject* effGo);

 protected:
  void Init() override;
};
