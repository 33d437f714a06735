/*
 * Exposes the SDK bridge to Lua in both directions. Scripts call SDKInterface's methods to ask for
 * something, and put functions into its handler slots to hear the outcome; SDKCallback parses the
 * incoming JSON into a LoginResult or PayResult and calls the matching slot. A script therefore
 * needs its handlers in place before the answer arrives, since a result that meets an empty slot
 * is dropped and not kept for later.
 */
#include "network/platform/platform_lua.h"

#include "engine/lua/lua_state.h"
#include "network/platform/device_services.h"
#include "network/platform/sdk_callback.h"
#include "network/platform/sdk_interface.h"
#include "network/platform/sdk_records.h"

namespace Brimwick {

void BindPlatform(engine::LuaState& lua) {
  // SDKInterface::status holds one of these as a plain integer, and the pause handler receives it
  // in that form. NetworkManager sets it back to None on each resume, so a value set before the
  // app goes to the background lasts until it returns.
  engine::LuaEnum<SDKStatus>(lua, "SDKStatus")
      .Value("None", SDKStatus::None)
      .Value("Login", SDKStatus::Login)
      .Value("Logout", SDKStatus::Logout)
      .Value("OrderAndPay", SDKStatus::OrderAndPay)
      .Value("Exit", SDKStatus::Exit);

  // The text members are optionals: a key missing from the login JSON leaves its member unset,
  // which differs from a key present with empty text. The two flags are plain booleans and keep
  // their defaults when missing.
  engine::LuaClass<LoginResult>(lua, "LoginResult")
      .Constructor<>()
      .Field("isSuc", &LoginResult::isSuc)
      .Field("isSwitchAccount", &LoginResult::isSwitchAccount)
      .Field("userID", &LoginResult::userID)
      .Field("sdkUserID", &LoginResult::sdkUserID)
      .Field("username", &LoginResult::username)
      .Field("sdkUsername", &LoginResult::sdkUsername)
      .Field("token", &LoginResult::token)
      .Field("tokenId", &LoginResult::tokenId)
      .Field("extension", &LoginResult::extension);

  // Unlike LoginResult this record has no success flag; the call of the OnPaySuc handler is itself
  // the news of success.
  engine::LuaClass<PayResult>(lua, "PayResult")
      .Constructor<>()
      .Field("productID", &PayResult::productID)
      .Field("productName", &PayResult::productName)
      .Field("extension", &PayResult::extension);

  // "union" is a C++ keyword, so the member carries a trailing underscore while scripts use the
  // plain name. Renaming a string here breaks the scripts that set that field, even though the C++
  // still compiles.
  engine::LuaClass<PayParams>(lua, "PayParams")
      .Constructor<>()
      .Field("productId", &PayParams::productId)
      .Field("productName", &PayParams::productName)
      .Field("productDesc", &PayParams::productDesc)
      .Field("price", &PayParams::price)
      .Field("ratio", &PayParams::ratio)
      .Field("buyNum", &PayParams::buyNum)
      .Field("coinNum", &PayParams::coinNum)
      .Field("serverId", &PayParams::serverId)
      .Field("serverName", &PayParams::serverName)
      .Field("roleId", &PayParams::roleId)
      .Field("roleName", &PayParams::roleName)
      .Field("roleLevel", &PayParams::roleLevel)
      .Field("payNotifyUrl", &PayParams::payNotifyUrl)
      .Field("vip", &PayParams::vip)
      .Field("extension", &PayParams::extension)
      .Field("union", &PayParams::union_)
      .Field("gameSign", &PayParams::gameSign)
      .Field("gameGuid", &PayParams::gameGuid)
      .Field("rechangeId", &PayParams::rechangeId)
      .Field("roleCreateTime", &PayParams::roleCreateTime)
      .Field("appId", &PayParams::appId)
      .Field("notifyUrl", &PayParams::notifyUrl);

  // Handler slots take script functions; a released function makes its slot do nothing.
  engine::LuaClass<SDKInterface>(lua, "SDKInterface")
      .StaticProperty("Instance", []() -> SDKInterface* { return &SDKInterface::Instance(); })
      .StaticField("sdkInit", &SDKInterface::sdkInit)
      .StaticField("status", &SDKInterface::status)
      .Property(
          "OnLoginSuc", [](const SDKInterface&) { return engine::LuaRef(); },
          [](SDKInterface& s, engine::LuaFunction f) {
            // Assigning nil empties the slot, and SDKCallback tests the slot before calling it.
            // Assignment replaces the earlier handler, and the getter returns an empty reference,
            // so a script cannot read the old function back to chain or restore it. The record
            // passed in is a local of SDKCallback::OnLoginSuc and ends when that call returns.
            s.OnLoginSuc = f ? f.ToDelegate<void(const LoginResult&)>() : nullptr;
          })
      .Property(
          "OnLogout", [](const SDKInterface&) { return engine::LuaRef(); },
          [](SDKInterface& s, engine::LuaFunction f) { s.OnLogout = f ? f.ToDelegate<void()>() : nullptr; })
      .Property(
          "OnPaySuc", [](const SDKInterface&) { return engine::LuaRef(); },
          [](SDKInterface& s, engine::LuaFunction f) {
            // Runs only for a payload that parsed as a JSON object; for anything else SDKCallback
            // logs an error and the script hears nothing. The members may still be unset, so the
            // handler has to check the ones it relies on.
            s.OnPaySuc = f ? f.ToDelegate<void(const PayResult&)>() : nullptr;
          })
      .Property(
          "OnExit", [](const SDKInterface&) { return engine::LuaRef(); },
          [](SDKInterface& s, engine::LuaFunction f) { s.OnExit = f ? f.ToDelegate<void()>() : nullptr; })
      .Property(
          "OnCompleteIAP", [](const SDKInterface&) { return engine::LuaRef(); },
          [](SDKInterface& s, engine::LuaFunction f) {
            // Takes no arguments, so this handler learns that a purchase completed but not which
            // one; product details come through OnPaySuc.
            s.OnCompleteIAP = f ? f.ToDelegate<void()>() : nullptr;
          })
      .Method("Init", &SDKInterface::Init)
      .Method("Login", &SDKInterface::Login)
      .Method("SwitchLogin", &SDKInterface::SwitchLogin)
      .Method("Logout", &SDKInterface::Logout)
      .Method("ShowAccountCenter", &SDKInterface::ShowAccountCenter)
      .Method("SDKExit", &SDKInterface::SDKExit)
      .Method("OrderAndPay", &SDKInterface::OrderAndPay)
      .Method("IsSupportExit", &SDKInterface::IsSupportExit)
      .Method("IsSupportAccountCenter", &SDKInterface::IsSupportAccountCenter)
      .Method("IsSupportLogout", &SDKInterface::IsSupportLogout)
      .Method("IsIdentify", &SDKInterface::IsIdentify)
      .Method("IsAudlt", &SDKInterface::IsAudlt)
      .Method("GetAge", &SDKInterface::GetAge)
      .Method("IsRealName", &SDKInterface::IsRealName)
      .Method("GetMacAddr", &SDKInterface::GetMacAddr)
      .Method("GetIpAddr", &SDKInterface::GetIpAddr)
      .Method("GetIMEI", &SDKInterface::GetIMEI)
      .Method("GetPhoneNumber", &SDKInterface::GetPhoneNumber)
      .Method("HttpRequest", &SDKInterface::HttpRequest)
      .Method("DataCollection", &SDKInterface::DataCollection)
      .Method("UpdateGame", &SDKInterface::UpdateGame)
      .Method("encodePayParams", &SDKInterface::encodePayParams);

  // InitCallback is the one member bound; the On... callbacks stay out of the scripts' reach. A
  // repeated call returns the component already held, so calling it more than once adds no second
  // receiver.
  engine::LuaClass<SDKCallback>(lua).Static("InitCallback", &SDKCallback::InitCallback);

  // Both can be made from a script too, which has no use.
  engine::LuaClass<PlatformHelper>(lua, "PlatformHelper")
      .Constructor<>()
      .Static("CopyToClipboard", &PlatformHelper::CopyToClipboard)
      .Static("RestartOrKillApp", &PlatformHelper::RestartOrKillApp);
  // The push manager's class name is not bound, so it has to be set from C++ before a script makes
  // this call.
  engine::LuaClass<NativeSDK>(lua, "NativeSDK")
      .Constructor<>()
      .Static("StartPushService", &NativeSDK::StartPushService);
}

}  // namespace Brimwick
