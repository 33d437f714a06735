/*
 * Keeps the sky colour in a function-local static, built on first use, which both accessors reach
 * by reference.
 */
#include "engine/render/render_settings.h"

namespace engine {
namespace {

Color& AmbientSky() {
  static Color color(0.212f, 0.227f, 0.259f, 1.0f);
  return color;
}

}  // namespace

Color RenderSettings::AmbientSkyColor() {
  return AmbientSky();
}
void RenderSettings::SetAmbientSkyColor(const Color& color) {
  AmbientSky() = color;
}

}  // namespace engine
