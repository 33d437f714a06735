#include "engine/render/screen.h"

#include <algorithm>

#include "engine/platform/device.h"

namespace engine {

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

void Screen::SetDpi(float dpi) {
  Device::Facts().screenDpi = dpi > 0.0f ? dpi : 0.0f;
}

int Screen::SleepTimeout() {
  return Device::Facts().sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
  Device::Facts().sleepTimeout = timeout;
}

}  // namespace engine
