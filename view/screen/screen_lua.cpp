/*
 * Registers ScreenResolution and QualityManager with a Lua state. Most entries forward straight to
 * the C++ members; the size properties have getters only, so scripts read them and change them
 * through AdjustResolution and setDesignContentScale. The delegate operations need small adapters,
 * because a script hands over a Lua function where C++ expects a delegate.
 */
#include "view/screen/screen_lua.h"

#include "engine/lua/lua_state.h"
#include "foundation/services/singleton_lua.h"
#include "view/screen/quality_manager.h"
#include "view/screen/screen_resolution.h"

void BindScreen(engine::LuaState& lua) {
  using SR = ScreenResolution;
  engine::LuaClass<SR>(lua)
      .Static("GetInstance", [] { return SR::GetInstance(); })
      .StaticProperty("Instance", [] { return SR::Instance(); })
      .Method("AdjustResolution", &SR::AdjustResolution)
      .Method("setDesignContentScale", &SR::setDesignContentScale)
      .Method("IsBangScreen", &SR::IsBangScreen)
      .Property("designWidth", [](const SR& s) { return s.designWidth; })
      .Property("designHeight", [](const SR& s) { return s.designHeight; })
      .Property("defaultWidth", [](const SR& s) { return s.defaultWidth; })
      .Property("defaultHeight", [](const SR& s) { return s.defaultHeight; })
      .Property("scaleWidth", [](const SR& s) { return s.scaleWidth; })
      .Property("scaleHeight", [](const SR& s) { return s.scaleHeight; })
      .Property("bangOffset", [](const SR& s) { return s.bangOffset; });

  using QM = QualityManager;
  // Kept in a named variable because two steps use it: BindSingleton adds the singleton's entries
  // first, and the chain then continues on what that call returns.
  engine::LuaClass<QM> quality(lua, "QualityManager");
  Quillmore::BindSingleton(quality)
      .Constructor<>()
      .Method("AddQualityChangeDelegate",
              [](QM& q, const engine::LuaFunction& f) {
                q.AddQualityChangeDelegate(QM::OnQualityChanged::FromScript(f));
              })
      .Method("RemoveQualityChangeDelegate",
              [](QM& q, const engine::LuaFunction& f) {
                // Wraps the function anew, as the add call does; no wrapper from that call is kept
                // here to pass back.
                q.RemoveQualityChangeDelegate(QM::OnQualityChanged::FromScript(f));
              })
      .Method("SetQuality", &QM::SetQuality)
      .Method("UpdateShadowProject", &QM::UpdateShadowProject)
      .Property("currentQuality", [](const QM&) { return QM::currentQuality(); })
      // The callback type: a script function stands for itself.
      .Static("OnQualityChanged", [](const engine::LuaFunction& f) { return f; });
}
