#include "startup/start_up_services.h"

#include <memory>
#include <optional>

#include "core/constants.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/lua/lua_state.h"
#include "fight/role_manager.h"
#include "foundation/paths/util.h"
#include "foundation/scene/scene_helper.h"
#include "foundation/services/notices.h"
#include "network/network_scripts.h"
#include "resources/resource_manager.h"
#include "startup/lua_bindings.h"
#include "startup/panel_hooks.h"
#include "startup/start_up_command.h"
#include "ui/dialogs/notice_boxes.h"
#include "ui/panels/panel_manager.h"
#include "ui/screen/screen_resolution_reads.h"
#include "view/effects/particle_lod.h"
#include "view/effects/particle_prefab_loader.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {

void InstallStartUpServices() {
  Notices::Install(std::make_shared<Quillmore::MessageBox::NoticeBoxes>());
  // Scripts switch the effects' level-of-detail manager through the scene helper.
  SceneHelper::SetNeighbours({.finishedBackgroundDownloading = nullptr,
                              .setParticleActiveMgrEnable = &::SetParticleActiveMgrEnable});
  // Edge-anchored slides read the design and scaled sizes of the screen-resolution service.
  Quillmore::ScreenResolutionReads::Install([]() -> std::optional<Quillmore::ScreenResolutionValues> {
    const ScreenResolution* sr = ScreenResolution::Instance();
    if (!sr) return std::nullopt;
    return Quillmore::ScreenResolutionValues{sr->scaleWidth, sr->scaleHeight, sr->designWidth,
                                             sr->designHeight, sr->bangOffset};
  });
  // The start-up screens and the Back key reach the panel manager, made on first use.
  PanelHooks::Install({
      .uiCamera = [] { return PanelManager::Instance() ? PanelManager::Instance()->uiCamera() : nullptr; },
      .curDepth = [] { return PanelManager::Instance() ? PanelManager::Instance()->GetCurDepth() : 10; },
      .showHideMainUI =
          [](bool show) {
            if (PanelManager* m = PanelManager::Instance()) m->ShowHideMainUI(show);
          },
      .escapeDeal = [] { return PanelManager::Instance() && PanelManager::Instance()->EscapeDeal(); },
  });
  AppFacade::SetStartUpCommand(CommandType::Of<StartUpCommand>(NotiConst::START_UP));
  SoundManager::SetClipLoader([](engine::SceneObject* owner, std::string name, std::string extension) {
    return Quillmore::Resources::ResourceManager::LoadAudioClipBundleAsync(owner, name, extension);
  });
  // The fight's scene-change clear empties the shared effect pool of the effects library.
  RoleManager::SetEffectPoolClear(&ParticlePrefabLoader::Clear);
  PlotFacade::SetPlotStartUpCommand(CommandType::Of<PlotStartUpCommand>("Plot_START_UP"));
  LuaManager::SetStateHooks({
      .bind = &BindAll,
      // The network layer reaches the scripts through this one door while the state lives.
      .opened =
          [](LuaManager& host) {
            engine::Handle<LuaManager> owner(&host);
            NetworkScripts::Install({
                [owner](int code, const std::shared_ptr<ByteBuffer>& buffer) {
                  LuaManager* manager = owner.Get();
                  engine::LuaState* lua = manager ? manager->mainLua() : nullptr;
                  if (!lua) return;
                  engine::LuaFunction onSocket = lua->GetFunction("Network.OnSocket", false);
                  if (onSocket) onSocket.Call(code, buffer);
                },
                [](const std::string& module, const std::string& func) { Util::CallMethod(module, func); },
            });
          },
      .closing = [](LuaManager&) { NetworkScripts::Uninstall(); },
  });
}

}  // namespace Brimwick
