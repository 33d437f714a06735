#include "engine/ui/text.h"

#include "engine/core/engine.h"

namespace engine {
namespace {
// Main thread only, like every UI object.
Handle<Font>& Slot() {
  static Handle<Font> font;
  return font;
}
}  // namespace

Handle<Font> SharedUiFont::Get() {
  return Slot();
}

void SharedUiFont::Set(const Handle<Font>& font) {
  Slot() = font;
}

namespace {

// The shared font is set anew by the run that needs it.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Slot() = nullptr; }), true);

}  // namespace

}  // namespace engine
