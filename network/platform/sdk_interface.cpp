/*
 * Turns each bridge request into a call, by method name, on the Android activity held in `jo`.
 * Requests pass through four wrappers that differ in return type; each catches a std::exception,
 * logs it and returns a neutral value, so such a failure ends there. The constructor has no such
 * guard, so a missing activity surfaces from Instance(). A payment request is first written out as
 * JSON by the encoder here, which keeps the text pure ASCII.
 */
#include "network/platform/sdk_interface.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/encoding.h"

namespace {

// Both statics are set up on the first call, so the reset listener is registered once however
// often the slot is asked for. The lambda needs no capture because `instance` has static storage.
std::unique_ptr<SDKInterface>& InstanceSlot() {
  static std::unique_ptr<SDKInterface> instance;
  // The bridge, its handlers and the activity it took belong to the run that made it.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] { instance.reset(); }), true);
  (void)resetRegistered;
  return instance;
}

// Appends `text` as a JSON string: printable ASCII as it is (quote and backslash escaped), everything else
// as UTF-16 "\u" escapes. Invalid UTF-8 has already become U+FFFD.
void AppendJsonString(std::string& out, const std::string& text) {
  // The loop below depends on this step: it trusts each lead byte and reads the continuation bytes
  // without a bounds check, which holds only for well-formed UTF-8.
  const std::string valid =
      Quillmore::Encoding::GetString({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  auto escape = [&](unsigned unit) { out += fmt::format("\\u{:04x}", unit); };
  out += '"';
  for (std::size_t i = 0; i < valid.size();) {
    const auto c = static_cast<unsigned char>(valid[i]);
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F, n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F, n = 3;
    } else {
      cp = c & 0x07, n = 4;
    }
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    i += n;
    // Tested before the printable range, which contains both characters and would let them through
    // unescaped.
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp <= 0xFFFF) {
      escape(static_cast<unsigned>(cp));
    } else {
      // Above U+FFFF a code point needs a surrogate pair. For U+1F600, v is 0xF600: the high ten
      // bits 0x3D give d83d, the low ten 0x200 give de00.
      const char32_t v = cp - 0x10000;
      escape(0xD800 + static_cast<unsigned>(v >> 10));
      escape(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
  }
  out += '"';
}

}  // namespace

SDKInterface& SDKInterface::Instance() {
  auto& slot = InstanceSlot();
  // If the constructor throws, the assignment doesn't happen and the slot stays empty, which is
  // what lets a later call try again.
  if (!slot) slot = std::make_unique<SDKInterfaceAndroid>();
  return *slot;
}

// References obtained earlier from Instance() dangle after this, and the installed handlers go
// with the object. The static `sdkInit` and `status` keep their values.
void SDKInterface::ResetInstance() {
  InstanceSlot().reset();
}

std::string SDKInterface::encodePayParams(const PayParams& d) const {
  std::string out = "{";
  // A length above 1 means something follows the opening brace, so every key but the first gets a
  // comma. Names are copied unescaped and must therefore be plain literals.
  auto key = [&](const char* name) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
  };
  auto text = [&](const char* name, const std::optional<std::string>& v) {
    key(name);
    // An unset text becomes null while an empty one becomes "", so the receiver can tell them
    // apart.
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

// A false answer can also mean that the call failed; the log alone shows the difference. The same
// holds for 0 from SDKCallInt.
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
  // SDKCall swallows the failure, so `status` stays at Login even when the activity wasn't
  // reached.
  status = static_cast<std::int32_t>(SDKStatus::Login);
  SDKCall("login");
}

void SDKInterfaceAndroid::SwitchLogin() {
  // Unlike Login, this leaves `status` as it was.
  SDKCall("switchLogin");
}

bool SDKInterfaceAndroid::Logout() {
  status = static_cast<std::int32_t>(SDKStatus::Logout);
  SDKCall("logout");
  // True says that the request was made, not that the user is logged out; that news comes through
  // the OnLogout slot.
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
  // The JSON is built before SDKCall is entered, so an exception from the encoding isn't caught
  // there and reaches the caller.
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
  // The activity's method name differs from the C++ one here, so a search for "getIpAddr" won't
  // find it.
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
