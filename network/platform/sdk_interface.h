#pragma once
// SDKInterface: the one door to the phone's platform SDK (login, account, payment, exit, real-name and age
// questions, device identifiers, data collection, package update). Its instance is the Android
// implementation, which calls methods of fixed names on the app's main activity; the SDK's later answers
// arrive as callback messages to "(sdk_callback)" (SDKCallback) and come out as the handler slots below.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/android_bridge.h"
#include "network/platform/sdk_records.h"

enum class SDKStatus : std::int32_t { None = 0, Login = 1, Logout = 2, OrderAndPay = 3, Exit = 4 };

using LoginSucHandler = std::function<void(const LoginResult& result)>;
using LogoutHandler = std::function<void()>;
using PaySucHandler = std::function<void(const PayResult& result)>;
using ExitHandler = std::function<void()>;

class SDKInterface {
 public:
  virtual ~SDKInterface() = default;

  // The process-wide bridge, created on first use as SDKInterfaceAndroid and kept. Without the Android
  // activity the creation fails with engine::AndroidError, and the next use tries again.
  static SDKInterface& Instance();
  // Forgets the instance, so that the next use creates it again (tests).
  static void ResetInstance();

  // True once the platform SDK has reported that it is ready.
  static inline bool sdkInit = false;
  // What the bridge last asked the SDK to do (an SDKStatus value); reset to None on every resume.
  static inline std::int32_t status = 0;

  // Handler slots: one handler or none each; raising an empty slot does nothing. The scripts install theirs
  // by assigning a slot. Payment and login answers only raise these: nothing is granted here.
  LoginSucHandler OnLoginSuc;
  LogoutHandler OnLogout;  // a logout and an account switch alike
  PaySucHandler OnPaySuc;
  ExitHandler OnExit;  // nothing raises it
  std::function<void()> OnCompleteIAP;

  virtual void Init() = 0;
  virtual void Login() = 0;
  virtual void SwitchLogin() = 0;
  virtual bool Logout() = 0;
  virtual bool ShowAccountCenter() = 0;
  virtual bool SDKExit() = 0;
  virtual void OrderAndPay(const PayParams& data) = 0;
  virtual bool IsSupportExit() = 0;
  virtual bool IsSupportAccountCenter() = 0;
  virtual bool IsSupportLogout() = 0;
  virtual bool IsIdentify() = 0;
  virtual bool IsAudlt() = 0;
  virtual std::int32_t GetAge() = 0;
  virtual bool IsRealName() = 0;
  virtual std::optional<std::string> GetMacAddr() = 0;
  virtual std::optional<std::string> GetIpAddr() = 0;
  virtual std::optional<std::string> GetIMEI() = 0;
  virtual std::optional<std::string> GetPhoneNumber() = 0;
  virtual void HttpRequest(const std::string& url) = 0;
  virtual void DataCollection(const std::string& func, const std::string& arg) = 0;
  virtual void UpdateGame() = 0;

  // The pay JSON: the 22 members of PayParams in their order, texts as strings (none as null) and numbers
  // as decimal integers, every character outside printable ASCII as a "\u" escape of four lower-case
  // hexadecimal digits.
  std::string encodePayParams(const PayParams& data) const;
};

class SDKInterfaceAndroid : public SDKInterface {
 public:
  // The app's main activity class, whose static "currentActivity" is the activity called. A deployment
  // setting; default "com.zr5.client.MainActivity".
  static inline std::string activityClass = "com.zr5.client.MainActivity";

  // Takes the activity once; engine::AndroidError when there is none.
  SDKInterfaceAndroid();

  // Each calls the activity method of the same purpose ("initSDK", "login", "switchLogin", "logout",
  // "showAccountCenter", "exit", "orderAndPay", "isSupportExit", "isSupportAccountCenter", "isSupportLogout",
  // "isIdentify", "isAudlt", "getAge", "isRealName", "getMacAddr", "getLocalIpAddress", "getIMEI",
  // "getPhoneNumber", "dataCollection", "updateGame"). A failed call is logged as an error and answers
  // nothing, false, 0 or no text; Logout, ShowAccountCenter and SDKExit answer true even then. Login,
  // Logout, SDKExit and OrderAndPay set `status` before the call.
  void Init() override;
  void Login() override;
  void SwitchLogin() override;
  bool Logout() override;
  bool ShowAccountCenter() override;
  bool SDKExit() override;
  void OrderAndPay(const PayParams& data) override;
  bool IsSupportExit() override;
  bool IsSupportAccountCenter() override;
  bool IsSupportLogout() override;
  bool IsIdentify() override;
  bool IsAudlt() override;
  std::int32_t GetAge() override;
  bool IsRealName() override;
  std::optional<std::string> GetMacAddr() override;
  std::optional<std::string> GetIpAddr() override;
  std::optional<std::string> GetIMEI() override;
  std::optional<std::string> GetPhoneNumber() override;
  // Does nothing.
  void HttpRequest(const std::string& url) override;
  void DataCollection(const std::string& func, const std::string& arg) override;
  void UpdateGame() override;

 private:
  void SDKCall(std::string_view method, std::vector<engine::BridgeValue> args = {});
  bool SDKCallBool(std::string_view method);
  std::int32_t SDKCallInt(std::string_view method);
  std::optional<std::string> SDKCallString(std::string_view method);

  engine::AndroidObject jo;
};

// The SDK's state and the deployment setting a run changed go with the run: an engine reset gives them
// their initial values.
inline const bool kSdkInterfaceRestoredAtReset =
    engine::RestoreAtReset(SDKInterface::sdkInit, SDKInterface::status, SDKInterfaceAndroid::activityClass);
