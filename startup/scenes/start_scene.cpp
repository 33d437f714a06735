/*
 * Runs the first scene as a chain: the creation hook starts LoadConfig, whose last act is to start
 * InitVersionAndCrashReport, whose last act is to open the next scene. Each link depends on the
 * one before, since the tip language and update mode come from the configuration and the next
 * scene reads the version numbers left in GameManager. Failures along the way are logged and
 * replaced by defaults, so the chain still reaches its end.
 */
#include "startup/scenes/start_scene.h"

#include <fmt/format.h>

#include <filesystem>

#include "core/app_system.h"
#include "engine/asset/background_loading.h"
#include "engine/asset/builtin_resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch_text.h"
#include "engine/log/log.h"
#include "engine/net/local_url.h"
#include "engine/net/web_request.h"
#include "engine/platform/consoles.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scenes.h"
#include "engine/tween/tween.h"
#include "fight/role_manager.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/config/user_config.h"
#include "foundation/paths/util.h"
#include "foundation/text/text_read.h"
#include "network/account/center_server_manager.h"
#include "resources/asset_bundle_manager.h"
#include "resources/file_manager.h"
#include "startup/game_manager.h"
#include "startup/scenes/external_texture_reader.h"
#include "ui/dialogs/message_box.h"
#include "ui/text/language_tips.h"
#include "view/screen/quality_manager.h"

namespace Brimwick {
namespace {

using Config::User_Config;

// True for the three desktop players; any other platform value, a mobile one for instance, gives
// false.
bool IsDesktop() {
  const engine::RuntimePlatform p = engine::Device::Facts().platform;
  return p == engine::RuntimePlatform::LinuxPlayer || p == engine::RuntimePlatform::WindowsPlayer ||
         p == engine::RuntimePlatform::OSXPlayer;
}

// A packaged file of the platform folder, in the packaged-content form.
std::string PackagedFile(std::string_view file) {
  // Nothing is put between the content path and the platform folder, so a slash needed there must
  // come from one of those two values.
  return fmt::format("{}{}/{}", Util::AppContentPath(), LuaConst::osDir(), file);
}

// The text of a file named by a path or a local URL; none when it is missing or cannot be read (logged).
std::optional<std::string> ReadLocalText(const std::string& path) {
  // The try block covers the URL conversion as well as the read, so a malformed URL also ends as a
  // logged error and no text.
  try {
    const std::string file = engine::LocalUrl::IsLocal(path) ? engine::LocalUrl::ToPath(path).string() : path;
    if (!FileManager::FileExist(file)) return std::nullopt;
    return FileManager::ReadFileString(file);
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    return std::nullopt;
  }
}

void CreateDataFolder() {
  std::error_code ec;
  // The error_code form reports failure without throwing, and a folder that already exists is not
  // an error, so repeated calls do no harm.
  std::filesystem::create_directories(Util::DataPath(), ec);
  if (ec) engine::Log::Error("Cannot create the data folder {}: {}", Util::DataPath(), ec.message());
}

// The call comes from inside a routine, so an exception from the box is caught and logged here and
// start-up can go on without it.
void ShowMissingConfigBox() {
  try {
    auto box = Quillmore::MessageBox::MessageBox::Show(
        StartScene::MissingConfigText,
        [](Quillmore::MessageBox::DialogResult) { engine::Engine::Get().RequestQuit(); },
        Quillmore::MessageBox::MessageBoxButtons::OK);
    // Start-up goes on behind the box and leaves this scene within a second; the box stays until OK.
    if (box) engine::KeepAcrossLoads(box->GetSceneObject());
  } catch (const std::exception& e) {
    engine::Log::Exception("The missing-configuration box cannot be shown: {}", e.what());
  }
}

}  // namespace

std::optional<std::int64_t> StartScene::ParseVersion(std::string_view text, std::string_view what) {
  const std::optional<std::int64_t> value = foundation::ParseDecimal<std::int64_t>(text);
  if (!value) engine::Log::Error("{} is not a decimal integer: \"{}\"", what, text);
  return value;
}

bool StartScene::TryLoadConfig(std::string_view text, std::string_view from) {
  try {
    // LoadConfig signals bad text by throwing; this turns the exception into a result that lets
    // the caller try the next source.
    User_Config::LoadConfig(text);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("The configuration {} cannot be read: {}", from, e.what());
    return false;
  }
}

void StartScene::OnCreate() {
  QualityManager::Instance()->SetQuality(2);
  engine::Log::Info("{}", Quillmore::AppSystem::Dump());
  RoleManager::GetInstance()->CreateAudioListener();
  if (engine::Device::Facts().supports3DTextures)
    engine::BackgroundLoading::SetPriority(engine::ThreadPriority::High);
  // The formatter's first block makes the thread's scratch; a fresh one is then ready for the hot paths.
  { engine::ScratchText warmUp; }
  engine::ScratchText::InstallScratch();
  // Started last, so quality, audio listener and scratch text are in place before the routine's
  // first step.
  StartRoutine(LoadConfig());
}

engine::Routine StartScene::LoadConfig() {
  co_await engine::WaitSeconds{0.5f};
  {
    Quillmore::AssetBundleManager* bundles = Quillmore::AssetBundleManager::Instance();
    // Named, not a temporary of the await expression: the routine handle must outlive the suspension.
    engine::RoutineHandle preload;
    if (bundles) preload = bundles->StartRoutine(bundles->PreloadShaderAndFont());
    // Waits until the shader and font preload has finished before any configuration work. Without
    // a bundle manager the handle stays empty and is awaited all the same.
    co_await preload;
  }
  if (!AppConst::DebugMode) CreateDataFolder();

  const std::string localConfig = Util::DataPath() + "config.txt";
  bool loaded = false;
  if (FileManager::FileExist(localConfig)) {
    std::optional<std::string> text = ReadLocalText(localConfig);
    // A copy that cannot be read or parsed counts as missing: the package's copy replaces it.
    loaded = text && TryLoadConfig(*text, localConfig);
  }
  if (!loaded) {
    std::string path = PackagedFile("config.txt");
    std::optional<std::string> text;
    // On Android the packaged files sit inside the application archive, where plain file calls
    // cannot reach them, so they are fetched with a web request. Other platforms read them
    // directly.
    if (engine::Device::IsAndroid()) {
      std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(path);
      co_await request;
      if (const std::string error = request->Error(); error.empty())
        text = request->Text();
      else
        engine::Log::Error("{}", error);
    } else {
      // Desktop players in bundle debug mode take the file from the streaming assets folder
      // instead of the packaged path built above.
      if (AppConst::BundleDebugMode && IsDesktop())
        path = fmt::format("{}{}/config.txt", Util::StreamingAssetsPath(), LuaConst::osDir());
      text = ReadLocalText(path);
    }
    engine::Log::Info("config path: {}", path);
    loaded = text && TryLoadConfig(*text, path);
    // The copy is written only after the text has parsed, so a broken package file never lands in
    // the data folder. The next start then finds the local copy and skips this branch.
    if (loaded && AppConst::AssetBundleMode) {
      FileManager::WriteFile(localConfig, *text);
    } else if (!loaded) {
      ShowMissingConfigBox();
      // Behind the box start-up goes on with every setting at its default.
      TryLoadConfig("", "(empty)");
    }
  }

  // Must follow the configuration load: it overrides whatever quality the file gave.
  User_Config::quality = 2;
  // Only the exact value 1 turns updating on; 0, 2 or any other number leaves it off.
  AppConst::UpdateMode = User_Config::update == 1;
  try {
    User_Config::LoadGlobalSystemSetting();
  } catch (const std::exception& e) {
    engine::Log::Error("The game settings cannot be read: {}", e.what());
  }
  LanguageTips::LoadFromResources(User_Config::localization);
  if (ExternalTextureReader* reader = ExternalTextureReader::GetInstance()) {
    reader->LoadBackgroundImage();
    reader->LoadLogoImage();
  }
  // A missing resource becomes empty text, which fails to parse and is logged, and PackVersion
  // then keeps its earlier value.
  const std::string version = engine::BuiltinResources::LoadText("version").value_or("");
  if (auto packVersion = ParseVersion(version, "The built-in package version"))
    CenterServerManager::Instance()->PackVersion = static_cast<std::int32_t>(*packVersion);
  engine::Log::Info("Resources 包版本号: {}", version);
  StartRoutine(InitVersionAndCrashReport());
}

engine::Routine StartScene::InitVersionAndCrashReport() {
  engine::LogConsole::SetEnabled(false);
  if (sr) {
    sr->AdjustResolution();
    sr->setDesignContentScale();
  } else {
    engine::Log::Warning("The start scene has no screen resolution");
  }
  co_await engine::WaitSeconds{0.1f};
  // Looked up again after the wait through the singleton, independently of the sr field, and
  // skipped when there is none.
  if (ScreenResolution* resolution = ScreenResolution::Instance())
    Util::AutoAdjustCameraRect(engine::Camera::Main(), resolution->scaleWidth, resolution->scaleHeight,
                               resolution->designWidth, resolution->designHeight);
  engine::Log::Info("Resolution: {} x {}", engine::Screen::Width(), engine::Screen::Height());

  const std::string packaged = PackagedFile("version.txt");
  engine::Log::Info("{}", packaged);
  // Zero stands for an unknown package version: a failed request, a missing file or text that is
  // no number all leave it so.
  std::int64_t packVersion = 0;
  if (engine::Device::IsAndroid()) {
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(packaged);
    co_await request;
    if (const std::string error = request->Error(); !error.empty())
      engine::Log::Error("{}", error);
    else
      packVersion = ParseVersion(request->Text(), "The packaged version.txt").value_or(0);
    engine::Log::Info("package version: {}", packVersion);
  } else if (std::optional<std::string> text = ReadLocalText(packaged)) {
    packVersion = ParseVersion(*text, "The packaged version.txt").value_or(0);
  }
  GameManager::packVersion = packVersion;

  const std::string localVersion = Util::DataPath() + "version.txt";
  std::optional<std::int64_t> local;
  if (FileManager::FileExist(localVersion))
    if (std::optional<std::string> text = ReadLocalText(localVersion))
      local = ParseVersion(*text, "The local version.txt");
  // Without a usable local file the package version serves for both. For example, package 120 and
  // no local file give 120 and 120, while a local 135 gives local 135 and package 120. A local
  // value below the package's is kept as it is; ChooseContentVersion takes the larger later.
  GameManager::localVersion = local.value_or(packVersion);

  // The other settings: the tweens' default ease is linear.
  engine::Tweens::defaultEase = engine::Ease::Linear;
  // Done here without a condition, whereas LoadConfig creates the folder only outside debug mode,
  // so it is also attempted in debug mode before the next scene opens.
  CreateDataFolder();
  co_await engine::WaitSeconds{0.5f};
  // Comes last because loading the next scene ends this one, and the versions and tween default
  // must be set by then.
  engine::Scenes::Load(NextScene);
}

}  // namespace Brimwick
