#pragma once
// What the start-up composition's screens need of the panel manager: its UI camera, the sorting order just
// above the topmost panel, hiding the main UI, and handing it the Back key. The panel manager installs
// them; until then there is no UI camera, the depth is that of no panel shown (10), the main UI has nothing
// to hide and no window takes the Back key. Main thread only.

#include <functional>

namespace engine {
class Camera;
}

namespace Brimwick {

struct PanelHooks {
  std::function<engine::Camera*()> uiCamera;
  // The current panel depth x 10 + 10.
  std::function<int()> curDepth;
  std::function<void(bool show)> showHideMainUI;
  // True when the scripts' window handling took the Back key.
  std::function<bool()> escapeDeal;

  // Installs the hooks (missing ones keep their default).
  static void Install(PanelHooks hooks);
  static engine::Camera* UiCamera();
  static int GetCurDepth();
  static void ShowHideMainUI(bool show);
  static bool EscapeDeal();
};

}  // namespace Brimwick
