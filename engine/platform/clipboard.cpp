#include "engine/platform/clipboard.h"

#include <utility>

#include "engine/core/engine.h"

namespace engine {
namespace {

std::string& Text() {
  static std::string text;
  return text;
}

}  // namespace

const std::string& Clipboard::GetText() {
  return Text();
}

void Clipboard::SetText(std::string text) {
  Text() = std::move(text);
}

namespace {

// The clipboard of the run that ended is empty for the next.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Text().clear(); }), true);

}  // namespace

}  // namespace engine
