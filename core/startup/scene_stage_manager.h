#pragma once
// SceneStageManager: scene stages and loading transitions. A manager on the facade's host object, added by
// the start-up command.

#include "core/base.h"

namespace Brimwick {

class SceneStageManager : public Manager {
  ZR5_TYPE(SceneStageManager, Manager, "Brimwick.SceneStageManager")
};

}  // namespace Brimwick
