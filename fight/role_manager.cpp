#include "fight/role_manager.h"

#include "engine/core/scene_object.h"

void RoleManager::CreateAudioListener() {
  engine::SceneObject* holder = engine::SceneObject::Create("AudioListener");
  audioListener = holder->AddComponent<engine::AudioListener>();
  holder->GetTransform()->SetParent(nullptr);
  engine::KeepAcrossLoads(holder);
}
