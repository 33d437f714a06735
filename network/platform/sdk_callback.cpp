/*
 * Receives the platform SDK's results on a scene object that survives scene loads and passes them
 * to the handlers stored in SDKInterface. Login and payment payloads are parsed from JSON first,
 * and a payload that cannot be read is logged and goes no further. An empty handler slot makes a
 * callback do nothing beyond its logging.
 */
#include "network/platform/sdk_callback.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "network/platform/sdk_interface.h"

namespace {

using Json = nlohmann::json;

// Accepts a JSON boolean or its name as text in any letter case: "True" gives true, while 1, "1"
// and null give no value.
std::optional<bool> BoolForm(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (!v.is_string()) return std::nullopt;
  const std::string text = engine::AsciiLower(v.get<std::string>());
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

// Valid JSON such as [1] or "ok" is refused too, because the callers look members up by key.
std::optional<Json> ParseObject(const std::string& text) {
  std::optional<Json> json = engine::ParseOutsideJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

}  // namespace

// The lock covers both the test and the creation, so two callers cannot each make a host. An
// object already bearing the name is reused, and gets the component if it lacks one.
SDKCallback* SDKCallback::InitCallback() {
  engine::Log::Info("Callback->InitCallback");
  std::lock_guard lock(_lock);
  if (!_instance) {
    engine::SceneObject* host = engine::SceneObject::Find("(sdk_callback)");
    if (!host) {
      host = engine::SceneObject::Create("(sdk_callback)");
      engine::KeepAcrossLoads(host);
      _instance = host->AddComponent<SDKCallback>();
    } else {
      _instance = host->GetOrAddComponent<SDKCallback>();
    }
  }
  return _instance.Get();
}

// A missing key is no error, but one unreadable flag rejects the whole record: {"isSuc":"True"}
// gives a result with isSuc true and the texts unset, {"isSuc":1} gives none.
std::optional<LoginResult> SDKCallback::ParseLoginResult(const std::string& jsonData) {
  std::optional<Json> json = ParseObject(jsonData);
  if (!json) return std::nullopt;
  LoginResult r;
  for (auto [key, field] : {std::pair{"isSuc", &r.isSuc}, std::pair{"isSwitchAccount", &r.isSwitchAccount}}) {
    if (!json->contains(key)) continue;
    std::optional<bool> value = BoolForm((*json)[key]);
    if (!value) return std::nullopt;
    *field = *value;
  }
  const std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"userID", &r.userID},           {"sdkUserID", &r.sdkUserID}, {"username", &r.username},
      {"sdkUsername", &r.sdkUsername}, {"token", &r.token},         {"tokenId", &r.tokenId},
      {"extension", &r.extension},
  };
  for (auto [key, field] : texts)
    if (json->contains(key)) *field = engine::JsonTextForm((*json)[key]);
  return r;
}

// With no flags to misread, any JSON object is accepted; {} gives a record with nothing set.
std::optional<PayResult> SDKCallback::ParsePayResult(const std::string& jsonData) {
  std::optional<Json> json = ParseObject(jsonData);
  if (!json) return std::nullopt;
  PayResult r;
  const std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"productID", &r.productID}, {"productName", &r.productName}, {"extension", &r.extension}};
  for (auto [key, field] : texts)
    if (json->contains(key)) *field = engine::JsonTextForm((*json)[key]);
  return r;
}

void SDKCallback::OnInitSuc(const std::string&) {
  engine::Log::Info("Callback->OnInitSuc");
  SDKInterface::sdkInit = true;
}

void SDKCallback::OnLoginSuc(const std::string& jsonData) {
  engine::Log::Info("Callback->OnLoginSuc1");
  std::optional<LoginResult> result = ParseLoginResult(jsonData);
  if (!result) {
    engine::Log::Error("The data parse error.");
    return;
  }
  engine::Log::Info("Callback->OnLoginSuc2");
  // The handler is copied out of its slot before the call, so a script may replace or clear the
  // slot from inside its own handler.
  if (auto handler = SDKInterface::Instance().OnLoginSuc) handler(*result);
}

// An account switch is reported through the logout handler, so a script cannot tell the two apart
// by the call.
void SDKCallback::OnSwitchLogin() {
  engine::Log::Info("Callback->OnSwitchLogin");
  if (auto handler = SDKInterface::Instance().OnLogout) handler();
}

void SDKCallback::OnLogout() {
  engine::Log::Info("Callback->OnLogout");
  if (auto handler = SDKInterface::Instance().OnLogout) handler();
}

void SDKCallback::OnPaySuc(const std::string& jsonData) {
  std::optional<PayResult> result = ParsePayResult(jsonData);
  if (!result) {
    engine::Log::Error("The data parse error." + jsonData);
    return;
  }
  if (auto handler = SDKInterface::Instance().OnPaySuc) handler(*result);
}

void SDKCallback::OnCompleteIAP() {
  if (auto handler = SDKInterface::Instance().OnCompleteIAP) handler();
}

void SDKCallback::OnMemoryWarning() {
  const float now = engine::Time::RealtimeSinceStartup();
  // Zero means no warning noted yet. After one at 100 s, a warning at 130 s leaves the time alone
  // and one at 131 s moves it.
  if (lastWarningTime == 0 || now - lastWarningTime > 30) lastWarningTime = now;
}
