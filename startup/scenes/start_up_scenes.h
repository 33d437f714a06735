#pragma once
// The scenes of start-up, registered by name with the engine's scene loading: "StartScene" (the first
// scene: its camera, canvas, screen resolution and start behaviour), "UpdateScene" (its UI camera and the
// update behaviour, which builds the channel's update canvas and adds the start-up controller) and
// "PreLoginScene" (the same canvas before login), and the transit scene "PreLoadingScene" between scene
// stages. The application loads "StartScene" first.

#include <string_view>

namespace Brimwick {

struct StartUpScenes {
  static constexpr std::string_view Start = "StartScene";
  static constexpr std::string_view Update = "UpdateScene";
  static constexpr std::string_view PreLogin = "PreLoginScene";
  static constexpr std::string_view PreLoading = "PreLoadingScene";
};

// Registers the four builders (again: replaces them).
void RegisterStartUpScenes();

}  // namespace Brimwick
