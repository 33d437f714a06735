#include "network/platform/sdk_interface.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "network/detail/json_text.h"

namespace {

using network_detail::AppendJsonString;

std::unique_ptr<SDKInterface>& InstanceSlot() {
  static std::unique_ptr<SDKInterface> instance;
  // The bridge, its handlers and the activity it took belong to the run that made it.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] { instance.reset(); }), true);
  (void)resetRegistered;
  return instance;
}

}  // namespace

SDKInterface& SDKInterface::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<SDKInterfaceAndroid>();
  return *slot;
}

void SDKInterface::ResetInstance() {
  InstanceSlot().reset();
}

std::string SDKInterface::encodePayParams(const PayParams& d) const {
  std::string out = "{";
  auto key = [&](const char* name) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
  };
  auto text = [&](const char* name, const std::optional<std::string>& v) {
    key(name);
    if (v)
      AppendJsonString(out, *v);
    else
      out += "null";
  };
  auto number = [&](const char* name, std::int32_t v) {
    key(name);
    out += std::to_string(v);
  };
  text("productId", d.productId);
  text("productName", d.productName);
  text("productDesc", d.productDesc);
  number("price", d.price);
  number("ratio", d.ratio);
  number("buyNum", d.buyNum);
  number("coinNum", d.coinNum);
  text("serverId", d.serverId);
  text("serverName", d.serverName);
  text("roleId", d.roleId);
  text("roleName", d.roleName);
  number("roleLevel", d.roleLevel);
  text("payNotifyUrl", d.payNotifyUrl);
  text("vip", d.vip);
  text("extension", d.extension);
  text("union", d.union_);
  text("gameSign", d.gameSign);
  text("gameGuid", d.gameGuid);
  text("rechangeId", d.rechangeId);
  text("roleCreateTime", d.roleCreateTime);
  number("appId", d.appId);
  text("notifyUrl", d.notifyUrl);
  out += '}';
  return out;
}

// ---- Android ----

SDKInterfaceAndroid::SDKInterfaceAndroid()
    : jo(engine::AndroidClass::Find(activityClass).GetStaticObject("currentActivity")) {}

// The arguments are not logged: the pay JSON and data collection texts are the SDK's business.
void SDKInterfaceAndroid::SDKCall(std::string_view method, std::vector<engine::BridgeValue> args) {
  try {
    jo.Call(method, std::move(args));
  } catch (const std::exception& e) {
    engine::Log::Error("SDKCall {} failed: {}", method, e.what());
  }
}

bool SDKInterfaceAndroid::SDKCallBool(std::string_view method) {
  try {
    return jo.CallBool(method);
  } catch (const std::exception& e) {
    engine::Log::Error("SDKCall {} failed: {}", method, e.what());
    return false;
  }
}

std::int32_t SDKInterfaceAndroid::SDKCallInt(std::string_view method) {
  try {
    return jo.CallInt(method);
  } catch (const std::exception& e) {
    engine::Log::Error("SDKCall {} failed: {}", method, e.what());
    return 0;
  }
}

std::optional<std::string> SDKInterfaceAndroid::SDKCallString(std::string_view method) {
  try {
    return jo.CallString(method);
  } catch (const std::exception& e) {
    engine::Log::Error("SDKCall {} failed: {}", method, e.what());
    return std::nullopt;
  }
}

void SDKInterfaceAndroid::Init() {
  SDKCall("initSDK");
}

void SDKInterfaceAndroid::Login() {
  status = static_cast<std::int32_t>(SDKStatus::Login);
  SDKCall("login");
}

void SDKInterfaceAndroid::SwitchLogin() {
  SDKCall("switchLogin");
}

bool SDKInterfaceAndroid::Logout() {
  status = static_cast<std::int32_t>(SDKStatus::Logout);
  SDKCall("logout");
  return true;
}

bool SDKInterfaceAndroid::ShowAccountCenter() {
  SDKCall("showAccountCenter");
  return true;
}

bool SDKInterfaceAndroid::SDKExit() {
  status = static_cast<std::int32_t>(SDKStatus::Exit);
  SDKCall("exit");
  return true;
}

void SDKInterfaceAndroid::OrderAndPay(const PayParams& data) {
  status = static_cast<std::int32_t>(SDKStatus::OrderAndPay);
  SDKCall("orderAndPay", {encodePayParams(data)});
}

bool SDKInterfaceAndroid::IsSupportExit() {
  return SDKCallBool("isSupportExit");
}
bool SDKInterfaceAndroid::IsSupportAccountCenter() {
  return SDKCallBool("isSupportAccountCenter");
}
bool SDKInterfaceAndroid::IsSupportLogout() {
  return SDKCallBool("isSupportLogout");
}
bool SDKInterfaceAndroid::IsIdentify() {
  return SDKCallBool("isIdentify");
}
bool SDKInterfaceAndroid::IsAudlt() {
  return SDKCallBool("isAudlt");
}
std::int32_t SDKInterfaceAndroid::GetAge() {
  return SDKCallInt("getAge");
}
bool SDKInterfaceAndroid::IsRealName() {
  return SDKCallBool("isRealName");
}
std::optional<std::string> SDKInterfaceAndroid::GetMacAddr() {
  return SDKCallString("getMacAddr");
}
std::optional<std::string> SDKInterfaceAndroid::GetIpAddr() {
  return SDKCallString("getLocalIpAddress");
}
std::optional<std::string> SDKInterfaceAndroid::GetIMEI() {
  return SDKCallString("getIMEI");
}
std::optional<std::string> SDKInterfaceAndroid::GetPhoneNumber() {
  return SDKCallString("getPhoneNumber");
}
void SDKInterfaceAndroid::HttpRequest(const std::string&) {}
void SDKInterfaceAndroid::DataCollection(const std::string& func, const std::string& arg) {
  SDKCall("dataCollection", {func, arg});
}
void SDKInterfaceAndroid::UpdateGame() {
  SDKCall("updateGame");
}
