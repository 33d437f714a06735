#include "core/base.h"

#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "network/network_manager.h"
#include "resources/update/thread_manager.h"

namespace Brimwick {
namespace {

template <typename T>
T* Refill(engine::Handle<T>& cached, AppFacade& facade) {
  if (!cached) cached = facade.GetManager<T>();
  return cached.Get();
}

}  // namespace

AppFacade& Base::GetFacade() {
  if (!m_Facade) m_Facade = &AppFacade::Instance();
  return *m_Facade;
}

LuaManager* Base::GetLuaManager() { return Refill(m_LuaMgr, GetFacade()); }
NetworkManager* Base::GetNetManager() { return Refill(m_NetMgr, GetFacade()); }
SoundManager* Base::GetSoundManager() { return Refill(m_SoundMgr, GetFacade()); }
TimerManager* Base::GetTimerManager() { return Refill(m_TimerMgr, GetFacade()); }
ThreadManager* Base::GetThreadManager() { return Refill(m_ThreadMgr, GetFacade()); }

void Base::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
  if (!messages.empty()) Controller::Instance().RegisterViewCommand(view, messages);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
  if (!messages.empty()) Controller::Instance().RemoveViewCommand(view, messages);
}

}  // namespace Brimwick
