#pragma once
// The engine's version text, "major.minor.patch". The host that embeds the runtime may report its own
// engine build in its place; every reset restores the default.

#include <string>

namespace engine {

const std::string& EngineVersionText();
void SetEngineVersionText(std::string text);

}  // namespace engine
