/*
 * Looks up the facade and the common managers on first use, and hands view registrations to the
 * Controller, skipping empty message lists.
 */
#include "core/base.h"

#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"

namespace Brimwick {

AppFacade& Base::GetFacade() {
  // Unlike the managers' handles, this plain pointer is never looked up again once set.
  if (!m_Facade) m_Facade = &AppFacade::Instance();
  return *m_Facade;
}

LuaManager* Base::GetLuaManager() {
  return Cached<LuaManager>(m_LuaMgr);
}
SoundManager* Base::GetSoundManager() {
  return Cached<SoundManager>(m_SoundMgr);
}
TimerManager* Base::GetTimerManager() {
  return Cached<TimerManager>(m_TimerMgr);
}

void Base::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
  if (!messages.empty()) Controller::Instance().RegisterViewCommand(view, messages);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
  if (!messages.empty()) Controller::Instance().RemoveViewCommand(view, messages);
}

}  // namespace Brimwick
