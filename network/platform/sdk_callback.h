#pragma once
// SDKCallback: the component on the persistent object "(sdk_callback)" that the Android side sends its
// answers to, by method name with one text argument (ignored by the methods that take none). Each answer
// becomes a change of the bridge's state or one of its handler slots. Main thread.

#include <mutex>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "network/platform/sdk_records.h"

class SDKCallback : public engine::Component {
  ZR5_TYPE(SDKCallback, engine::Component, "SDKCallback")

 public:
  static void Describe(engine::TypeBuilder<SDKCallback>& t) {
    t.Method("OnInitSuc", &SDKCallback::OnInitSuc)
        .Method("OnLoginSuc", &SDKCallback::OnLoginSuc)
        .Method("OnSwitchLogin", &SDKCallback::OnSwitchLogin)
        .Method("OnLogout", &SDKCallback::OnLogout)
        .Method("OnPaySuc", &SDKCallback::OnPaySuc)
        .Method("OnCompleteIAP", &SDKCallback::OnCompleteIAP)
        .Method("OnMemoryWarning", &SDKCallback::OnMemoryWarning);
  }

  // The one component, on "(sdk_callback)" (made and kept across scene loads when missing).
  static SDKCallback* InitCallback();

  // Marks the SDK as ready; the text is ignored.
  void OnInitSuc(const std::string& jsonData);
  // Parses the login JSON into a LoginResult and raises SDKInterface's OnLoginSuc. Text that is not a JSON
  // object, or a boolean key that is neither true nor false, is logged (without the text, which carries a
  // token) and dropped.
  void OnLoginSuc(const std::string& jsonData);
  // Both raise OnLogout.
  void OnSwitchLogin();
  void OnLogout();
  // Parses the pay JSON into a PayResult and raises OnPaySuc; text that is not a JSON object is logged and
  // dropped.
  void OnPaySuc(const std::string& jsonData);
  void OnCompleteIAP();
  // Notes the real time of the first warning and of each one more than 30 s after the last noted; nothing
  // reads it.
  void OnMemoryWarning();

  float lastWarningTime = 0;

  // The parsers, none on a parse failure.
  static std::optional<LoginResult> ParseLoginResult(const std::string& jsonData);
  static std::optional<PayResult> ParsePayResult(const std::string& jsonData);

 private:
  static inline engine::Handle<SDKCallback> _instance;
  static inline std::mutex _lock;
};
