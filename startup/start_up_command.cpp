/*
 * Brings up the managers on a facade when its start-up command runs. Both commands register the
 * socket command first and then add their managers one by one; the story mode's command goes on to
 * run its scripts once the Lua manager calls back. AppView is separate from that path and keeps
 * the last text sent with one of the four update notices.
 */
#include "startup/start_up_command.h"

#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "network/network_manager.h"
#include "network/socket_command.h"
#include "resources/update/thread_manager.h"
#include "startup/escape_quit.h"
#include "startup/game_manager.h"
#include "startup/scene_stage_manager.h"

namespace Brimwick {
namespace {
// One list for both registering and removing, so the two cannot drift apart.
const std::vector<std::string> kStatusNotices = {NotiConst::UPDATE_MESSAGE, NotiConst::UPDATE_EXTRACT,
                                                 NotiConst::UPDATE_DOWNLOAD, NotiConst::UPDATE_PROGRESS};
}

void StartUpCommand::Execute(const IMessage&) {
  if (engine::SceneObject* generator = engine::SceneObject::Find("GlobalGenerator"))
    generator->AddComponent<AppView>();
  AppFacade& facade = AppFacade::Instance();
  // In place before any manager is added, so a message sent while one is being created already has
  // its command.
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                         CommandType::Of<SocketCommand>(NotiConst::DISPATCH_MESSAGE));
  // The order matters: the game manager's start hook relies on the ones before it.
  facade.AddManager<LuaManager>();
  facade.AddManager<SoundManager>();
  facade.AddManager<TimerManager>();
  facade.AddManager<NetworkManager>();
  facade.AddManager<ThreadManager>();
  facade.AddManager<GameManager>();
  facade.AddManager<SceneStageManager>();
  facade.AddManager<EscapeQuit>();
}

void PlotStartUpCommand::Execute(const IMessage&) {
  PlotFacade& facade = PlotFacade::Instance();
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                         CommandType::Of<SocketCommand>(NotiConst::DISPATCH_MESSAGE));
  luaMgr = facade.AddManager<LuaManager>();
  facade.AddManager<SoundManager>();
  facade.AddManager<TimerManager>();
  facade.AddManager<NetworkManager>();
  facade.AddManager<ThreadManager>();
  facade.AddManager<SceneStageManager>();
  LuaManager* lua = luaMgr;
  // The callback captures the manager and not the command, so it may run after the command object
  // is gone. The scripts run in the order written.
  lua->InitStart([lua] {
    lua->DoFile("Logic/Network");
    lua->DoFile("Common/define");
    lua->DoFile("Logic/Game");
  });
}

void AppView::OnCreate() {
  // Removing first keeps a view that is already registered from being entered twice.
  RemoveMessage(this, kStatusNotices);
  RegisterMessage(this, kStatusNotices);
}

void AppView::OnDestroy() {
  RemoveMessage(this, kStatusNotices);
}

void AppView::OnMessage(const IMessage& message) {
  // The pointer form of any_cast gives null on a type mismatch, so a body that is not exactly a
  // std::string, such as a const char*, leaves the status unchanged.
  if (auto text = std::any_cast<std::string>(&message.Body())) status_ = *text;
}

}  // namespace Brimwick
