#pragma once
// ModelLoader: shows one character model outside a fight (a hero screen, say) and lets the scripts drive it:
// load a model by asset path into its model holder, play a pose clip, set the sorting order, grey the model,
// play the idle-mode hit reaction and recycle the model. Requests made before the model has loaded (clip,
// order, particle scale) are kept and applied once it has; grey shading, stopping and the hit reaction are
// ignored until then. The holder and the pose player live in the fight layer and are reached through their
// interfaces (resources/model_parts.h). PrefabInstance only carries a template reference that scene data
// sets. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "resources/model_parts.h"

namespace Quillmore::Resources {

class ModelLoader : public engine::Component {
  ZR5_TYPE(ModelLoader, engine::Component, "ModelLoader")

 public:
  static void Describe(engine::TypeBuilder<ModelLoader>& t) {
    t.Field("normalEntity", &ModelLoader::normalEntity)
        .Field("particleScaleOffset", &ModelLoader::particleScaleOffset)
        .Field("order", &ModelLoader::order);
  }

  static constexpr std::string_view kClipSuffix = ".QVAni";
  static constexpr std::string_view kIdle = "idle.QVAni";
  static constexpr std::string_view kHurt = "hurt.QVAni";
  static constexpr std::string_view kDie = "die.QVAni";
  // Render queues of the shown model and of a model given back.
  static constexpr int kShownRenderQueue = 3000;
  static constexpr int kRecycledRenderQueue = 2000;
  // The registered type of the effect holders whose renderer scale a loaded model's offset sets.
  static constexpr std::string_view kEffectHolderType = "ParticlePrefabLoader";

  // The model holder (a component implementing ICharacterModelHolder), set by scene data; none after
  // Recyle.
  engine::Handle<engine::Component> normalEntity;
  // Scale handed to the model's effect loaders; 0 leaves them alone.
  float particleScaleOffset = 0;
  // The current model has finished loading.
  bool modelLoadFinish = false;
  // The sorting order for the model's renderers.
  int order = 0;
  // Called after each model load; scripts set it.
  std::function<void()> loadCallBack;
  // The clip to play, without ".QVAni".
  std::string m_clip = "idle";
  bool isGray = false;

  // Clears the holder (its model goes back to the pool), starts loading `resPath` and stores the offset;
  // without a holder only the offset is stored.
  void LoadModel(std::string resPath, float particleScaleOffset);
  // Stores the clip (without ".QVAni"); plays it now when the model has loaded.
  void PlayAnimation(std::string clipStr);
  // Stores the order; applies it now when the model has loaded.
  void SetOrderInLayer(int index);
  // Grey or normal shading; only once the model has loaded.
  void SetModelGray(bool gray);
  // Once loaded with a known pose player: false resumes stepping, true runs one step and then stops.
  void StopAnimation(bool stop);
  // Once loaded with a known pose player: "hurt.QVAni" with "die.QVAni" as the default clip; the loader
  // hides when the death clip ends.
  void PlayGuaJiHurtAnimation();
  // Gives the model up: `Mode` 0 destroys the holder's object, any other value returns its model to the pool.
  // Both hide the loader; later loads only store the offset.
  void Recyle(int Mode);
  // The end of the death clip: hides the loader and drops this listener.
  void OnDiePlayEnd(int fid);

  // The holder's model root, or none.
  engine::Transform* ModelRoot() const;
  // The pose player found when a clip was last played, or none.
  IPosePlayer* PosePlayer() const;

 private:
  ICharacterModelHolder* Holder() const;
  void OnLoadFinished();
  void PlayCurrentClip();
  engine::Handle<engine::Component> _aniPlayer;
};

// A component with one template reference that scene data sets; no behaviour of its own.
class PrefabInstance : public engine::Component {
  ZR5_TYPE(PrefabInstance, engine::Component, "PrefabInstance")

 public:
  static void Describe(engine::TypeBuilder<PrefabInstance>& t) { t.Field("prefab", &PrefabInstance::prefab); }

  engine::Handle<engine::SceneObject> prefab;
};

}  // namespace Quillmore::Resources
