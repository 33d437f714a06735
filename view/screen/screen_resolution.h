#pragma once
// ScreenResolution: chooses, once at start-up, a design size from the configured quality and the device's
// memory, fits it to the screen's aspect ratio and sets the screen to it. Start-up scenes, the UI camera
// and edge-anchored widgets read its sizes afterwards. A component kept across scene loads; main thread
// only.

#include <cstdint>

#include "engine/core/component.h"

class ScreenResolution : public engine::Component {
  ZR5_TYPE(ScreenResolution, engine::Component, "ScreenResolution")

 public:
  // The component that was created last; none before.
  static ScreenResolution* Instance();
  static ScreenResolution* GetInstance() { return Instance(); }

  // The design size: from a screen of at least 1280 x 720, by the configured quality, 1280 x 720 for 0
  // (1120 x 630 with at most 1024 MB of memory), 1600 x 900 for 1 and 1920 x 1080 for any other value; a
  // smaller screen keeps its own size.
  void AdjustResolution();
  // Computes the scaled size from the design size and the screen's aspect ratio when none is set yet,
  // then sets the screen to it, its width made even. Later calls re-apply the stored size.
  void setDesignContentScale();
  bool IsBangScreen() const { return false; }

  std::int32_t designWidth = 0;
  std::int32_t designHeight = 0;
  // The screen's size when the component was created.
  std::int32_t defaultWidth = 0;
  std::int32_t defaultHeight = 0;
  // The size set on the screen; 0 until then.
  std::int32_t scaleWidth = 0;
  std::int32_t scaleHeight = 0;
  std::int32_t bangOffset = 0;

 protected:
  void OnCreate() override;
};
