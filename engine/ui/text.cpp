#include "engine/ui/text.h"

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

}  // namespace engine
