#pragma once
// SoundManager: music, sound effects and UI sounds. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class SoundManager : public Manager {
  ZR5_TYPE(SoundManager, Manager, "Brimwick.SoundManager")
};

}  // namespace Brimwick
