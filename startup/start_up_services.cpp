#include "startup/start_up_services.h"

#include <memory>
#include <optional>
#include <string>

#include "core/constants.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "fight/fight_camera.h"
#include "fight/role_manager.h"
#include "foundation/scene/scene_helper.h"
#include "foundation/services/notices.h"
#include "network/account/center_server_manager.h"
#include "resources/resource_manager.h"
#include "resources/update/update_assets_online_ctrl.h"
#include "startup/game_manager.h"
#include "startup/lua_bindings.h"
#include "startup/start_up_command.h"
#include "ui/dialogs/notice_boxes.h"
#include "ui/panels/panel_manager.h"
#include "ui/screen/screen_resolution_reads.h"
#include "view/camera/camera_manager.h"
#include "view/effects/particle_lod.h"
#include "view/effects/particle_prefab_loader.h"
#include "view/screen/screen_resolution.h"
#include "view/screen/screen_types.h"

namespace Brimwick {
namespace {

// The facade's game manager, once the start-up command has added it.
GameManager* TheGameManager() {
  return AppFacade::Instance().GetManager<GameManager>();
}

}  // namespace

// Every slot of the libraries below, one install each; the boot test checks that none is left out.
void InstallStartUpServices() {
  // ---- foundation ----
  Notices::sink.Install(std::make_shared<Quillmore::MessageBox::NoticeBoxes>());
  // The scripts list scene "10002" once the background pack download has finished.
  SceneHelper::finishedBackgroundDownloading.Install([] {
    const GameManager* game = TheGameManager();
    return game && game->PackDownload().finishedBackgroundDownloading;
  });
  // Scripts switch the effects' level-of-detail manager through the scene helper.
  SceneHelper::particleActiveMgrSwitch.Install(&::SetParticleActiveMgrEnable);

  // ---- core ----
  AppFacade::startUpCommand.Install(CommandType::Of<StartUpCommand>(NotiConst::START_UP));
  PlotFacade::plotStartUpCommand.Install(CommandType::Of<PlotStartUpCommand>("Plot_START_UP"));
  SoundManager::clipLoader.Install([](engine::SceneObject* owner, std::string name, std::string extension) {
    return Quillmore::Resources::ResourceManager::LoadAudioClipBundleAsync(owner, name, extension);
  });
  LuaManager::stateHooks.Install({.bind = &BindAll});
  // The account server's review flag keeps the one-by-one script bundle loading quiet.
  LuaManager::reviewCheck.Install([] {
    const CenterServerManager* account = CenterServerManager::Instance();
    return account && account->Checking > 0;
  });

  // ---- resources ----
  UpdateAssetsOnlineCtrl::host.Install([]() -> IUpdateHost* { return TheGameManager(); });

  // ---- ui ----
  // Edge-anchored slides read the design and scaled sizes of the screen-resolution service.
  Quillmore::ScreenResolutionReads::reader.Install([]() -> std::optional<Quillmore::ScreenResolutionValues> {
    const ScreenResolution* sr = ScreenResolution::Instance();
    if (!sr) return std::nullopt;
    return Quillmore::ScreenResolutionValues{sr->scaleWidth, sr->scaleHeight, sr->designWidth,
                                             sr->designHeight, sr->bangOffset};
  });
  // Full-window panels blur the main camera through the screen effects.
  PanelManager::mainCameraBlur.Install(&BlurMainCamera);

  // ---- the battle presentation ----
  // As the fight asks for the camera manager, the singleton is made on first use.
  FightCamera::provider.Install([]() -> FightCamera* { return CameraManager::Instance(); });
  // The fight's scene-change clear empties the shared effect pool of the effects library.
  RoleManager::effectPoolClear.Install(&ParticlePrefabLoader::Clear);
}

}  // namespace Brimwick
