#include "engine/platform/clipboard.h"

#include <utility>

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

}  // namespace engine
