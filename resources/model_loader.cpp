/*
 * Drives a model holder and its pose player through two interfaces, looking each up from a
 * component handle whenever it is needed. LoadModel passes the path to the holder, whose finish
 * action leads back to OnLoadFinished; that applies the stored clip, order and scale and then
 * calls loadCallBack. Until modelLoadFinish is true the setters only store their value or return.
 * Recyle drops the holder, so normalEntity must be set again before another model can load.
 */
#include "resources/model_loader.h"

#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "foundation/paths/util.h"
#include "foundation/scene/engine_tools.h"

namespace Quillmore::Resources {

namespace {

// The effect holders live in the effects library above this one: they are found by their registered type
// and their "rendererScale" field set through its description. Nothing when that library is not linked.
void SetModelParticleScale(engine::SceneObject* model, float scale) {
  const engine::TypeInfo* holderType = engine::TypeRegistry::Find(ModelLoader::kEffectHolderType);
  const engine::FieldInfo* field = holderType ? holderType->FindField("rendererScale") : nullptr;
  if (!field || !field->set) return;
  for (engine::Component* component : model->GetComponentsInChildren<engine::Component>(true))
    if (component->GetType().IsA(*holderType)) field->set(*component, engine::Value(scale));
}

}  // namespace

ICharacterModelHolder* ModelLoader::Holder() const {
  // The cast gives null both for an empty handle and for a component that does not implement the
  // interface, so callers need just one test.
  return dynamic_cast<ICharacterModelHolder*>(normalEntity.Get());
}

engine::Transform* ModelLoader::ModelRoot() const {
  const ICharacterModelHolder* holder = Holder();
  return holder ? holder->MeshRoot() : nullptr;
}

IPosePlayer* ModelLoader::PosePlayer() const {
  return dynamic_cast<IPosePlayer*>(_aniPlayer.Get());
}

void ModelLoader::LoadModel(std::string resPath, float offset) {
  if (ICharacterModelHolder* holder = Holder()) {
    // Lowered before the old model goes, so clip and order requests made during the load are
    // stored instead of reaching a model that is leaving.
    modelLoadFinish = false;
    holder->Clear();
    // Set before the load starts, so that a model the pool already holds and attaches at once reports here.
    holder->SetLoadFinished([self = engine::Handle<ModelLoader>(this)] {
      // The holder may outlive this loader; the handle turns a late finish into a no-op where a
      // raw pointer would dangle.
      if (self) self->OnLoadFinished();
    });
    holder->OnLoad(std::move(resPath));
  }
  particleScaleOffset = offset;
}

void ModelLoader::OnLoadFinished() {
  ICharacterModelHolder* holder = Holder();
  engine::Component* holderComponent = normalEntity.Get();
  if (!holder || !holderComponent) return;
  engine::SceneObject* holderObject = holderComponent->GetSceneObject();
  if (const engine::SceneObject* parent = holderObject->ParentObject())
    EngineTools::SetLayer(holderObject, parent->Layer());
  engine::Transform* root = holder->MeshRoot();
  if (root) {
    root->SetLocalPosition(engine::Vector3::Zero);
    root->SetLocalEulerAngles(engine::Vector3::Zero);
    root->SetLocalScale(engine::Vector3::One);
  }
  // Raised before loadCallBack runs, so a callback that greys or stops the model is not ignored.
  modelLoadFinish = true;
  PlayCurrentClip();
  holder->SetOrderInLayer(order);
  if (root && particleScaleOffset != 0) SetModelParticleScale(root->GetSceneObject(), particleScaleOffset);
  if (root) Brimwick::Util::SetModelRenderQ(root->GetSceneObject(), kShownRenderQueue);
  if (loadCallBack) loadCallBack();
}

void ModelLoader::PlayCurrentClip() {
  engine::Transform* root = ModelRoot();
  if (!root) return;
  // Cleared first, so a model without a pose player does not leave the previous model's player in
  // use.
  _aniPlayer = nullptr;
  for (const auto& component : root->GetSceneObject()->Components())
    if (dynamic_cast<IPosePlayer*>(component.get())) {
      _aniPlayer = component.get();
      break;
    }
  IPosePlayer* player = PosePlayer();
  if (!player) return;
  _aniPlayer->SetEnabled(true);
  player->SetDefaultAnimation(std::string(kIdle));
  // The stored clip has no suffix: "idle" becomes "idle.QVAni". When a clip that does not loop
  // ends, the default set above follows it.
  player->Play(m_clip + std::string(kClipSuffix));
}

void ModelLoader::PlayAnimation(std::string clipStr) {
  m_clip = std::move(clipStr);
  if (modelLoadFinish) PlayCurrentClip();
}

void ModelLoader::SetOrderInLayer(int index) {
  order = index;
  if (!modelLoadFinish) return;
  if (ICharacterModelHolder* holder = Holder()) holder->SetOrderInLayer(order);
}

void ModelLoader::SetModelGray(bool gray) {
  if (!modelLoadFinish) return;
  // Remembered so that Recyle knows whether there is shading to undo.
  isGray = gray;
  if (engine::Transform* root = ModelRoot()) Brimwick::Util::SetModelGray(root->GetSceneObject(), gray);
}

void ModelLoader::StopAnimation(bool stop) {
  IPosePlayer* player = PosePlayer();
  if (!modelLoadFinish || !player) return;
  if (!stop) {
    player->StartAnimation();
    return;
  }
  // Play only queues a clip for the next step, so this step lets a clip just queued take effect
  // before stepping stops.
  player->_OnUpdate();
  player->StopAnimation();
}

void ModelLoader::PlayGuaJiHurtAnimation() {
  IPosePlayer* player = PosePlayer();
  if (!modelLoadFinish || !player) return;
  // The death clip is the default, so it follows once the hurt clip ends without looping; the
  // listener waits for the death clip's end, not the hurt clip's.
  player->SetDefaultAnimation(std::string(kDie));
  player->Play(kHurt);
  player->AddPlayEndListener(kDie, engine::Listener<int>(this, &ModelLoader::OnDiePlayEnd));
}

// Also called by Recyle with 0; the frame index is not used.
void ModelLoader::OnDiePlayEnd(int /*fid*/) {
  GetSceneObject()->SetActive(false);
  if (IPosePlayer* player = PosePlayer(); modelLoadFinish && player)
    player->RemovePlayEndListener(kDie, engine::Listener<int>(this, &ModelLoader::OnDiePlayEnd));
}

void ModelLoader::Recyle(int Mode) {
  if (ICharacterModelHolder* holder = Holder()) {
    engine::Component* holderComponent = normalEntity.Get();
    if (engine::Transform* root = holder->MeshRoot()) {
      // The look is reset while the root can still be reached: after Clear the holder is empty,
      // and a pooled model would otherwise keep queue 3000 and its grey shading for its next user.
      Brimwick::Util::SetModelRenderQ(root->GetSceneObject(), kRecycledRenderQueue);
      if (isGray) {
        isGray = false;
        Brimwick::Util::SetModelGray(root->GetSceneObject(), false);
      }
    }
    holderComponent->GetTransform()->SetLocalEulerAngles(engine::Vector3::Zero);
    GetTransform()->SetLocalEulerAngles(engine::Vector3::Zero);
    if (Mode != 0) {
      holderComponent->StopAllRoutines();
      holder->Clear();
    } else {
      engine::SceneObject* holderObject = holderComponent->GetSceneObject();
      holderObject->GetTransform()->SetParent(nullptr);
      engine::DestroyImmediate(holderObject);
    }
    // From here Holder() answers none, so a second Recyle only zeroes the scale offset.
    normalEntity = nullptr;
    OnDiePlayEnd(0);
  }
  particleScaleOffset = 0;
}

}  // namespace Quillmore::Resources
