#pragma once
// StartScene: the behaviour of the first scene. It fixes the quality level, logs the device report,
// creates the audio listener, preloads the resident shader and font bundles, obtains and loads the
// configuration, the tip texts and the versions, starts the loading-screen pictures and then opens the
// update scene, where the start-up controller takes over. Its work is one creation hook and two routines.
//
// The configuration comes from the data folder's config.txt, else from the package's copy, which is then
// written to the data folder. A copy that cannot be read or parsed counts as missing; when neither yields
// a configuration, a box with a fixed text says so (its OK quits) and start-up goes on behind it with the
// defaults, writing nothing to the data folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {

class StartScene : public engine::Component {
  ZR5_TYPE(StartScene, engine::Component, "Brimwick.StartScene")

 public:
  static void Describe(engine::TypeBuilder<StartScene>& t) {
    t.Field("canvas", &StartScene::canvas).Field("sr", &StartScene::sr);
  }

  static constexpr std::string_view Name = "StartScene";
  // The scene it opens at the end.
  static constexpr std::string_view NextScene = "UpdateScene";
  // The box shown when no configuration can be read, before any tip text is loaded.
  static constexpr std::string_view MissingConfigText =
      "Thiết lập game bị thiếu files, không thể vào game, cần liên hệ cskh hoặc xóa tải lại";

  // The scene's canvas; not used.
  engine::Handle<engine::Canvas> canvas;
  // The scene's screen resolution.
  engine::Handle<ScreenResolution> sr;

  // A version text as a number: blanks around allowed; none (logged with `what`) for anything else.
  static std::optional<std::int64_t> ParseVersion(std::string_view text, std::string_view what);

 protected:
  void OnCreate() override;

 private:
  engine::Routine LoadConfig();
  engine::Routine InitVersionAndCrashReport();
  // Loads the configuration from `text`; false (logged) when it does not parse.
  static bool TryLoadConfig(std::string_view text, std::string_view from);
};

}  // namespace Brimwick
