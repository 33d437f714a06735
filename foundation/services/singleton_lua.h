#pragma once
// The script surface every singleton shares, so that no manager's binding forgets it: component
// singletons bring `Instance` and `DestroySelf`; plain ones `Instance`, `GetInstance` and the forget
// operation as "OnDestroy".

#include "engine/lua/lua_class.h"
#include "foundation/services/singleton.h"

namespace Quillmore {

template <typename T>
engine::LuaClass<T>& BindSingleton(engine::LuaClass<T>& c) requires std::is_base_of_v<Singleton<T>, T> {
  return c.StaticProperty("Instance", [] { return T::Instance(); }).Static("DestroySelf", [] {
    T::DestroySelf();
  });
}

template <typename T>
engine::LuaClass<T>& BindSingleton(engine::LuaClass<T>& c) requires std::is_base_of_v<ASingleton<T>, T> {
  return c.StaticProperty("Instance", [] { return T::Instance(); })
      .Static("GetInstance", [] { return T::GetInstance(); })
      .Method("OnDestroy", [](T& t) { t.OnDestroy(); });
}

}  // namespace Quillmore
