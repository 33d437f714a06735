#pragma once
// The audio listener: the ears of the scene, at its object's transform. One is enough; the engine keeps
// it as state (nothing is heard headless).

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
  ZR5_TYPE(AudioListener, Component, "Engine.AudioListener")
};

}  // namespace engine
