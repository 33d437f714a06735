#pragma once
// RoleManager: the registry and factory of fight units, a component singleton. So far it carries what
// start-up needs of it: the application's audio listener.

#include "engine/audio/audio_listener.h"
#include "engine/core/object.h"
#include "foundation/singleton.h"

class RoleManager : public Quillmore::Singleton<RoleManager> {
  ZR5_TYPE(RoleManager, Quillmore::Singleton<RoleManager>, "RoleManager")

 public:
  static RoleManager* GetInstance() { return Instance(); }

  // Makes a new object "AudioListener" with an audio listener at the scene root, kept across scene loads,
  // and stores the listener in audioListener. The start scene calls it once.
  void CreateAudioListener();

  // The listener CreateAudioListener made; none before.
  engine::Handle<engine::AudioListener> audioListener;
};
