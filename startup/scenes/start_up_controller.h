#pragma once
// StartUpController: the update scene's controller. It sets the cipher key, shows the loading bar, waits
// for the platform SDK in SDK builds, starts the facade and, when the game manager asks, obtains the
// server information (the content version and review flags in SDK builds, the server list otherwise),
// then raises onGetServerInfo.
//
// Whatever comes from the network is read defensively: a value that is not a number or a missing key is
// logged and that item is skipped, so start-up never stops on a malformed reply.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "foundation/config/server_info.h"

namespace Brimwick {

class StartUpController : public engine::Component {
  ZR5_TYPE(StartUpController, engine::Component, "StartUpController")

 public:
  static void Describe(engine::TypeBuilder<StartUpController>& t) {
    t.Event("onGetServerInfo", &StartUpController::onGetServerInfo)
        .Event("clickEvent", &StartUpController::clickEvent);
  }

  // The live controller: set by its creation, cleared by its destruction.
  static StartUpController* Instance();

  // Raised by the game manager when it starts; the update scene installs a handler that does nothing.
  std::function<void()> startUpEvent;
  // Raised once the server information is in place.
  engine::Event<> onGetServerInfo;
  // One-shot action for a tap on the update background (the update's retry).
  engine::Event<> clickEvent;

  // Server-list requests at most on the road without SDK.
  static constexpr int kServerInfoAttempts = 3;
  // Real seconds each review-flag file may take.
  static constexpr float kReviewFileBudget = 5.0f;

  // Sets the cipher key from the built-in text "crypto"; a missing or malformed text is logged.
  void SetKey();
  // Starts the facade, which adds the managers.
  void StartUp();
  // Starts the SDK road (configuration internal_sdk 1) or the server-list road.
  void CheckServerInfo();
  // Runs and clears the one-shot tap action.
  void OnBackgroundClicked();
  // The SDK's exit handler; does nothing.
  void OnExitGame();

  // The content version for a server version text, the local and the pack version: the local version
  // for an empty (or non-numeric) server text; otherwise the largest of the three, the server's text
  // unchanged when it is the largest, else the decimal text of the larger local value.
  static std::string ChooseContentVersion(std::string_view serverVersion, std::int64_t localVersion,
                                          std::int64_t packVersion);
  // The server list reply's "update_url" rebuilt: trailing "/" removed, every segment followed by "/", a
  // numeric last segment replaced by the content version chosen for it.
  static std::string RebuildUpdateUrl(std::string_view updateUrl, std::int64_t localVersion,
                                      std::int64_t packVersion);

  // What a server-list reply holds, read off the main thread (ReadServerList) and applied on it.
  struct ServerListReply {
    bool isObject = false;
    std::optional<std::string> updateUrl;  // "update_url" when it is a text
    std::optional<std::int32_t> recommendNo;
    std::string recommendComplaint;       // why there is no recommended server
    std::vector<ServerInfo> servers;      // the servers that read, openTime their index in the reply
    std::vector<std::string> complaints;  // what did not read, logged as errors when applied
  };

  // Applies the last server-list reply: web URL, default server, and the servers appended and sorted by
  // openTime, highest first. False (logged, nothing changed) when the reply is not a JSON object.
  bool SetServerInfo() { return ApplyServerList(_serverInfo); }
  // SetServerInfo for a reply text.
  static bool ApplyServerList(const std::string& reply);
  // Reads a reply (pure, any thread; the SDK build's keys when `sdkBuild`), and applies what was read
  // (main thread).
  static ServerListReply ReadServerList(std::string_view reply, bool sdkBuild);
  static bool ApplyServerList(ServerListReply read);
  const std::string& ServerInfoText() const { return _serverInfo; }
  int ServerInfoRequests() const { return _getCount; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForSDKInit();
  engine::Routine StartSDK();
  void GetCDNVersion();
  void CheckVersion(const std::string& version);
  engine::Routine GetiOSCheck();
  engine::Routine GetServerInfoByHttp();

  std::string _serverInfo;
  int _getCount = 0;
  bool _cdnAnswered = false;
};

}  // namespace Brimwick
