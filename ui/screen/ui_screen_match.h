#pragma once
// UIScreenMatch: at start, makes the canvas scaler of its object match the width on screens narrower than
// 16:9 and the height otherwise.

#include "engine/core/component.h"

class UIScreenMatch : public engine::Component {
  ZR5_TYPE(UIScreenMatch, engine::Component, "UIScreenMatch")

 public:
  static constexpr float kWideRatio = 1.7777778f;

 protected:
  void OnStart() override;
};
