/*
 * Passes the screen size, density and sleep timeout straight to and from the device facts, with no
 * copy kept here. The full-screen flag is the one value this code stores itself, and an engine
 * reset turns it back on.
 */
#include "engine/render/screen.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace engine {
namespace {

// Built on the first call, so code that runs during static initialisation can already use it.
bool& FullScreenFlag() {
  static bool fullScreen = true;
  return fullScreen;
}

[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetListener([] { FullScreenFlag() = true; }), true);

}  // namespace

int Screen::Width() {
  return Device::Facts().screenWidth;
}

int Screen::Height() {
  return Device::Facts().screenHeight;
}

float Screen::Dpi() {
  return Device::Facts().screenDpi;
}

void Screen::SetSize(int width, int height) {
  Device::Facts().screenWidth = std::max(width, 0);
  Device::Facts().screenHeight = std::max(height, 0);
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
  SetSize(width, height);
  FullScreenFlag() = fullScreen;
}

bool Screen::FullScreen() {
  return FullScreenFlag();
}

void Screen::SetDpi(float dpi) {
  // A NaN fails the comparison too, so it is stored as 0.
  Device::Facts().screenDpi = dpi > 0.0f ? dpi : 0.0f;
}

int Screen::SleepTimeout() {
  return Device::Facts().sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
  Device::Facts().sleepTimeout = timeout;
}

}  // namespace engine
