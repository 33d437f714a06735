#pragma once
// EscapeQuit: the phone's Back key. A manager on the facade's host object, added by the start-up command.
// Each Back press, at most one per half second of real time, returns to a remembered scene, or lets the
// panel manager hand the key to the scripts' window handling, or asks with a Yes/No box whether to quit;
// a press while the box is up closes it. Main thread only.

#include <string>

#include "core/base.h"
#include "engine/core/object.h"
#include "ui/dialogs/message_box.h"

namespace Brimwick {

class EscapeQuit : public Manager {
  ZR5_TYPE(EscapeQuit, Manager, "EscapeQuit")

 public:
  // The least time between two handled presses, in seconds.
  static inline float TIME_INTERVAL = 0.5f;

  // Real seconds since start-up at the last handled press.
  float lastEscapeTime = 0.0f;
  // A scene to return to; nothing sets it.
  std::string lastSceneName;
  // The quit box is up.
  bool showExit = false;
  engine::Handle<Quillmore::MessageBox::MessageBox> box;

 protected:
  void OnUpdate() override;

 private:
  void OnBoxClosed(Quillmore::MessageBox::DialogResult result);
};

}  // namespace Brimwick
