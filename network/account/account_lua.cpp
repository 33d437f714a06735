/*
 * Registers CenterServerManager as a class that Lua scripts can use. Scripts reach the object
 * through the static Instance property, whose getter calls CenterServerManager::Instance and so
 * creates the manager at first use. Plain data is bound by member pointer, while values that are
 * computed or have side effects go through getters and setters. The calls are one chain on a
 * single LuaClass object.
 */
#include "network/account/account_lua.h"

#include "engine/lua/lua_json.h"
#include "engine/lua/lua_state.h"
#include "network/account/center_server_manager.h"

namespace Brimwick {

// The quoted names are the ones scripts write, so renaming one here breaks the scripts that use
// it, while a renamed C++ member needs only its pointer changed. ImeiOrIdfa, Mac, Ip and Sign are
// given a getter and no setter. Ip takes a non-const reference because reading it also stores the
// address in the manager.
void BindAccount(engine::LuaState& lua) {
  using C = CenterServerManager;
  engine::LuaClass<C>(lua)
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Field("AppID", &C::AppID)
      .Field("ChannelID", &C::ChannelID)
      .Field("UserID", &C::UserID)
      .Field("Token", &C::Token)
      .Field("TokenId", &C::TokenId)
      .Field("Method", &C::Method)
      .Field("Pid", &C::Pid)
      .Field("Time", &C::Time)
      .Field("PaySubject", &C::PaySubject)
      .Field("AccountName", &C::AccountName)
      .Field("AccName", &C::AccName)
      .Field("LastServer", &C::LastServer)
      .Field("ServerList", &C::ServerList)
      .Field("RoleInfoList", &C::RoleInfoList)
      .Field("ShowAccount", &C::ShowAccount)
      .Field("VersionView", &C::VersionView)
      .Field("Access_token", &C::Access_token)
      .Field("Channel_id", &C::Channel_id)
      .Field("Sid", &C::Sid)
      .Field("ServerName", &C::ServerName)
      .Field("Version", &C::Version)
      .Field("PackageUrl", &C::PackageUrl)
      .Field("NotifyUrl", &C::NotifyUrl)
      .Field("GuanwangBtnState", &C::GuanwangBtnState)
      .Field("KefuBtnState", &C::KefuBtnState)
      .Field("BugmsgBtnState", &C::BugmsgBtnState)
      .Field("GameSign", &C::GameSign)
      .Field("Checking", &C::Checking)
      .Field("PackVersion", &C::PackVersion)
      .Property("IsWhite", &C::IsWhite, &C::SetIsWhite)
      .Property(
          "LoginType", [](const C& c) { return c.LoginType(); },
          [](C& c, std::string value) { c.SetLoginType(std::move(value)); })
      .Property("ImeiOrIdfa", &C::ImeiOrIdfa)
      .Property("Mac", &C::Mac)
      .Property("Ip", [](C& c) { return c.Ip(); })
      .Property("Sign", &C::Sign)
      .Method("LoginRequest", &C::LoginRequest)
      .Method("StepLogRequest", &C::StepLogRequest)
      .Method("LoginInfoLog", &C::LoginInfoLog)
      .Method("GetNoticeInfo", &C::GetNoticeInfo)
      .Method("ChatMonitor", &C::ChatMonitor)
      .Method("SetLastServer", &C::SetLastServer)
      .Method("GetCdnData",
              [](C& c, std::string curVersion,
                 std::function<void(const std::string&, const std::string&)> callback) {
                // GetCdnData takes the version as a string_view; the wrapper's own string keeps
                // the characters alive until the call has copied them into its query.
                c.GetCdnData(curVersion, std::move(callback));
              })
      .Method("CreateRoleInfo", &C::CreateRoleInfo)
      .Method("UpgradeInfo", &C::UpgradeInfo)
      .Method("UpdateRoleInfo", &C::UpdateRoleInfo)
      .Method("ButtonControll", &C::ButtonControll)
      .Method("AddOrderInfo", &C::AddOrderInfo)
      .Method("DataCollection", &C::DataCollection)
      .Method("TestSdkLoginBack", &C::TestSdkLoginBack)
      .Static("SignGM", [](std::string userId, std::int32_t serverNo,
                           std::int32_t time) { return C::SignGM(userId, serverNo, time); })
      .Static("UrlEncode", [](std::string str) { return C::UrlEncode(str); });
}

}  // namespace Brimwick
