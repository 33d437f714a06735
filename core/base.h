#pragma once
// Base behaviours of the managers and views: cached accessors of the facade and the common managers.

#include "core/facade.h"
#include "engine/core/component.h"

namespace Brimwick {

class LuaManager;
class SoundManager;
class TimerManager;

class Base : public engine::Component {
  ZR5_TYPE(Base, engine::Component, "Brimwick.Base")

 public:
  AppFacade& GetFacade();
  // Each accessor keeps what it found and looks again once that component has been destroyed.
  LuaManager* GetLuaManager();
  SoundManager* GetSoundManager();
  TimerManager* GetTimerManager();
  // The network and thread managers live in libraries above this one, so the caller names the manager's
  // class: GetNetManager<NetworkManager>() (network/network_manager.h), GetThreadManager<ThreadManager>()
  // (resources/update/thread_manager.h).
  template <typename T>
  T* GetNetManager() {
    return Cached<T>(m_NetMgr);
  }
  template <typename T>
  T* GetThreadManager() {
    return Cached<T>(m_ThreadMgr);
  }

 protected:
  void RegisterMessage(IView* view, const std::vector<std::string>& messages);
  void RemoveMessage(IView* view, const std::vector<std::string>& messages);

 private:
  // The facade's manager of class T, kept in `cached` until that component is destroyed.
  template <typename T>
  T* Cached(engine::Handle<engine::Object>& cached) {
    if (!cached) cached = GetFacade().GetManager<T>();
    return static_cast<T*>(cached.Get());
  }

  AppFacade* m_Facade = nullptr;
  engine::Handle<engine::Object> m_LuaMgr;
  engine::Handle<engine::Object> m_NetMgr;
  engine::Handle<engine::Object> m_SoundMgr;
  engine::Handle<engine::Object> m_TimerMgr;
  engine::Handle<engine::Object> m_ThreadMgr;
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
