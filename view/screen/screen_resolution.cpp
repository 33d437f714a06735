/*
 * Picks a design size, fits it to the screen's aspect ratio and applies it. OnCreate publishes the
 * component and records the screen size, AdjustResolution fills the design size, and
 * setDesignContentScale derives the scaled size from it, so they have to run in that order. The
 * scaled size is computed only while both of its fields are 0, so a later AdjustResolution changes
 * the design size but not the size already stored.
 */
#include "view/screen/screen_resolution.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "foundation/config/user_config.h"

namespace {

// A function-local static is built at first use, so it does not depend on the order in which
// statics elsewhere are initialised.
engine::Handle<ScreenResolution>& Current() {
  static engine::Handle<ScreenResolution> current;
  return current;
}

}  // namespace

ScreenResolution* ScreenResolution::Instance() {
  return Current().Get();
}

void ScreenResolution::OnCreate() {
  Current() = this;
  defaultWidth = engine::Screen::Width();
  defaultHeight = engine::Screen::Height();
  engine::KeepAcrossLoads(GetSceneObject());
}

void ScreenResolution::AdjustResolution() {
  const int w = engine::Screen::Width();
  const int h = engine::Screen::Height();
  // Both minimums must hold: a 1920 x 700 screen takes the else branch and keeps its own size.
  if (w >= 1280 && h >= 720) {
    switch (Config::User_Config::quality) {
      case 0:
        if (engine::Device::Facts().systemMemoryMB <= 1024) {
          designWidth = 1120;
          designHeight = 630;
        } else {
          designWidth = 1280;
          designHeight = 720;
        }
        break;
      case 1:
        designWidth = 1600;
        designHeight = 900;
        break;
      default:
        designWidth = 1920;
        designHeight = 1080;
    }
  } else {
    designWidth = w;
    designHeight = h;
  }
  bangOffset = 0;
}

void ScreenResolution::setDesignContentScale() {
  if (scaleWidth == 0 && scaleHeight != 0) return;
  const int w = engine::Screen::Width();
  const int h = engine::Screen::Height();
  if (scaleWidth == 0 && scaleHeight == 0 && designHeight > 0 && h > 0) {
    // Single precision throughout, as the device computes it.
    const float designAspect = static_cast<float>(designWidth) / static_cast<float>(designHeight);
    const float screenAspect = static_cast<float>(w) / static_cast<float>(h);
    // Aspects are compared in whole hundredths, so near-equal ratios count as the same: 1280 x 720
    // and 1366 x 768 both give 177 and the design size is used unchanged.
    const int a = static_cast<int>(designAspect * 100.0f);
    const int s = static_cast<int>(screenAspect * 100.0f);
    // A wider screen keeps the design height and widens: design 1280 x 720 on a 2160 x 1080 screen
    // compares 200 with 177 and gives 1440 x 720. A narrower one keeps the design width and grows
    // in height.
    if (s > a) {
      const float width = screenAspect * static_cast<float>(designHeight);
      scaleWidth = static_cast<std::int32_t>(std::floor(width));
      scaleHeight = designHeight;
    } else if (s < a) {
      const float height = static_cast<float>(designWidth) / screenAspect;
      scaleWidth = designWidth;
      scaleHeight = static_cast<std::int32_t>(std::floor(height));
    } else {
      scaleWidth = designWidth;
      scaleHeight = designHeight;
    }
  }
  // Still unset when the design height or screen height was 0; the screen is then left alone.
  if (scaleWidth <= 0 || scaleHeight <= 0) return;
  if (scaleWidth % 2 != 0) scaleWidth -= 1;
  engine::Log::Info("Default Resolution: {} x {}", w, h);
  engine::Log::Info("Set Screen: {}x{}", scaleWidth, scaleHeight);
  // Windowed only in the desktop Windows player.
  const bool fullScreen = engine::Device::Facts().platform != engine::RuntimePlatform::WindowsPlayer;
  engine::Screen::SetResolution(scaleWidth, scaleHeight, fullScreen);
}
