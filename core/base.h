#pragma once
// Base behaviours of the managers and views: cached accessors of the facade and the common managers.

#include "core/facade.h"
#include "engine/core/component.h"

namespace Brimwick {

class LuaManager;
class NetworkManager;
class SoundManager;
class TimerManager;
class ThreadManager;

class Base : public engine::Component {
  ZR5_TYPE(Base, engine::Component, "Brimwick.Base")

 public:
  AppFacade& GetFacade();
  // Each accessor keeps what it found and looks again once that component has been destroyed.
  LuaManager* GetLuaManager();
  NetworkManager* GetNetManager();
  SoundManager* GetSoundManager();
  TimerManager* GetTimerManager();
  ThreadManager* GetThreadManager();

 protected:
  void RegisterMessage(IView* view, const std::vector<std::string>& messages);
  void RemoveMessage(IView* view, const std::vector<std::string>& messages);

 private:
  AppFacade* m_Facade = nullptr;
  engine::Handle<LuaManager> m_LuaMgr;
  engine::Handle<NetworkManager> m_NetMgr;
  engine::Handle<SoundManager> m_SoundMgr;
  engine::Handle<TimerManager> m_TimerMgr;
  engine::Handle<ThreadManager> m_ThreadMgr;
};

// Base of the framework managers; its start and per-frame hooks are empty.
class Manager : public Base {
  ZR5_TYPE(Manager, Base, "Brimwick.Manager")
};

class View : public Base, public IView {
  ZR5_TYPE(View, Base, "Brimwick.View")

 public:
  void OnMessage(const IMessage&) override {}
};

}  // namespace Brimwick
