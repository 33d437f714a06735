/*
 * Drives the update scene from its creation to the point where the server data is known. Creation
 * sets the cipher key, shows the progress bar and starts the application facade, after waiting for
 * the SDK where one is used. CheckServerInfo then takes one of two roads: the SDK road asks for a
 * content version and reads the review files, the other downloads a server list. Both settle the
 * web URL in User_Config and finish by raising onGetServerInfo. The static functions at the end do
 * the version and reply handling and keep no state in the controller.
 */
#include "startup/scenes/start_up_controller.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "core/facade.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/web_request.h"
#include "engine/platform/android_bridge.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/crypto.h"
#include "foundation/paths/file_read.h"
#include "foundation/paths/util.h"
#include "foundation/services/notices.h"
#include "foundation/text/text_read.h"
#include "network/account/center_server_manager.h"
#include "network/platform/sdk_callback.h"
#include "network/platform/sdk_interface.h"
#include "startup/game_manager.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using Quillmore::MessageBox::DialogResult;

// Holds the current controller in a handle and not a bare pointer, so Instance can yield null once
// the object is gone.
engine::Handle<StartUpController>& LiveController() {
  static engine::Handle<StartUpController> controller;
  return controller;
}

void QuitApplication() {
  engine::Engine::Get().RequestQuit();
}

// The review files' cache stamp, the local time in the pattern "yyyymmddhhmmss" read as such: year,
// minute, day, 12-hour hour, minute, second. It only has to change from one start to the next.
std::string ReviewStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Hours 0 and 12 both become 12, and 15 becomes 3.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // At 15:07:42 on the 9th the digits after the year are 0709030742: minute, day, hour, minute,
  // second.
  return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", local.tm_year + 1900, local.tm_min, local.tm_mday,
                     hour12, local.tm_min, local.tm_sec);
}

// One server object of the server-list reply, or none (logged) when a key is missing or a number is not one.
std::optional<ServerInfo> ReadServer(const nlohmann::json& item, std::size_t index, bool sdkBuild) {
  if (!item.is_object()) {
    engine::Log::Error("Server list: entry {} is not an object; skipped", index);
    return std::nullopt;
  }
  ServerInfo server;
  // Reading goes on after a fault, so one pass logs everything wrong with the entry; the flag is
  // checked once at the end.
  bool ok = true;
  // Only a missing required key rejects the entry. A key that is present but has no text form
  // leaves the field empty and the entry valid.
  auto text = [&](const char* key, std::optional<std::string>& field, bool required) {
    auto it = item.find(key);
    if (it == item.end()) {
      if (required) {
        engine::Log::Error("Server list: entry {} has no \"{}\"; skipped", index, key);
        ok = false;
      }
      return;
    }
    field = engine::JsonTextForm(*it);
  };
  // Parses the value's text form. An optional key may be absent, but if present it must hold an
  // integer: an entry without "status" is kept, one with "status" set to "x" is dropped.
  auto integer = [&](const char* key, std::int32_t& field, bool required) {
    auto it = item.find(key);
    if (it == item.end()) {
      if (required) {
        engine::Log::Error("Server list: entry {} has no \"{}\"; skipped", index, key);
        ok = false;
      }
      return;
    }
    const std::optional<std::string> value = engine::JsonTextForm(*it);
    if (auto number = value ? foundation::ParseDecimal<std::int32_t>(*value) : std::nullopt) {
      field = *number;
    } else {
      engine::Log::Error("Server list: entry {} has \"{}\" = {}, not an integer; skipped", index, key,
                         value.value_or("null"));
      ok = false;
    }
  };
  integer("server_no", server.serverNo, true);
  text("server_name", server.serverName, true);
  text("ip", server.serverIp, true);
  text("port", server.serverPort, true);
  integer("is_open", server.isOpen, true);
  text("other", server.other, true);
  text("host_id", server.hostId, true);
  // The two tips are demanded, and read at all, only in an SDK build; elsewhere their absence is
  // no fault.
  if (sdkBuild) {
    text("openTip", server.openTip, true);
    text("closeTip", server.closeTip, true);
  }
  // Set before the optional read, so a reply without "corp_id" keeps this default.
  server.corpId = "1000";
  text("corp_id", server.corpId, false);
  integer("status", server.status, false);
  if (!ok) return std::nullopt;
  // Carries the entry's position in the reply, not a time; ApplyServerList sorts by it. Skipped
  // entries still use up their position.
  server.openTime = static_cast<std::int32_t>(index);
  return server;
}

}  // namespace

StartUpController* StartUpController::Instance() {
  return LiveController().Get();
}

void StartUpController::OnCreate() {
  // Registered before anything else, so code reached from StartUp can already find the controller
  // through Instance.
  LiveController() = this;
  SetKey();
  Quillmore::ProgressBarManager::Show(false, !Util::isIOS());
  if (User_Config::internal_sdk != 1) {
    StartUp();
    return;
  }
  SDKCallback::InitCallback();
  try {
    engine::AndroidObject activity =
        engine::AndroidClass::Find(SDKInterfaceAndroid::activityClass).GetStaticObject("currentActivity");
    // Asking the activity directly also catches an SDK that was ready before the callback was
    // installed. If the question fails, the flag keeps its value and the routine below goes on
    // waiting for it.
    SDKInterface::sdkInit = activity.CallBool("isSDKInitOk");
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot ask the activity whether the SDK is ready: {}", e.what());
  }
  StartRoutine(WaitForSDKInit());
}

void StartUpController::OnStart() {
  engine::Log::Info("Enter update scene");
}

void StartUpController::OnDestroy() {
  // The check matters when another controller has registered since: its entry must survive the end
  // of this one.
  if (LiveController() == this) LiveController().Reset();
}

void StartUpController::SetKey() {
  try {
    Quillmore::Crypto::SetKeyFromResource();
  } catch (const std::exception& e) {
    // The message names what is wrong, never the key material.
    engine::Log::Error("The cipher key cannot be set: {}", e.what());
  }
}

// Looks at the flag once per frame and has no time limit, so StartUp does not run until the SDK
// reports ready.
engine::Routine StartUpController::WaitForSDKInit() {
  while (!SDKInterface::sdkInit) co_await engine::EndOfFrame{};
  StartUp();
}

void StartUpController::StartUp() {
  engine::Log::Info("game start up");
  AppFacade::Instance().StartUp();
}

void StartUpController::CheckServerInfo() {
  engine::Log::Info("check server info");
  if (User_Config::internal_sdk == 1)
    StartRoutine(StartSDK());
  else
    StartRoutine(GetServerInfoByHttp());
}

void StartUpController::OnBackgroundClicked() {
  // Cleared before it runs, so an action that re-arms itself stays armed for the next tap.
  engine::Event<> action = clickEvent;
  clickEvent.Clear();
  action.Invoke();
  engine::Log::Info("click background");
}

void StartUpController::OnExitGame() {}

// ---- SDK road ----

engine::Routine StartUpController::StartSDK() {
  // Offline, the road ends here after the notice and onGetServerInfo is not raised; another
  // CheckServerInfo call is needed to go on.
  if (!Util::NetAvailable()) {
    Notices::Show(
        {.code = NoticeCode::NetworkNotReachable, .text = LanguageTips::GetValue("NETWORK_NOT_REACHABLE")});
    co_return;
  }
  co_await engine::EndOfFrame{};
  GetCDNVersion();
}

void StartUpController::GetCDNVersion() {
  CenterServerManager* account = CenterServerManager::Instance();
  // The account fields are filled before GetCdnData is called, and the same pId goes into three of
  // them.
  account->AppID = User_Config::appId;
  account->ChannelID = User_Config::pId;
  account->Channel_id = User_Config::pId;
  account->Pid = User_Config::pId;
  // The callbacks hold a handle in place of this, because an answer can arrive after the
  // controller has been destroyed.
  engine::Handle<StartUpController> self(this);
  account->GetCdnData(std::to_string(GameManager::localVersion),
                      [self](const std::string& version, const std::string&) {
                        StartUpController* controller = self.Get();
                        if (!controller) return;  // the update scene has ended
                        // The account client calls back once per failed sending and again when a re-send
                        // succeeds; the road goes on once, with the first answer.
                        if (controller->_cdnAnswered) return;
                        controller->_cdnAnswered = true;
                        engine::Log::Info("cdn version: {}", version);
                        // Keeps the part before the first colon: "135:abc" gives "135". Without a
                        // colon find returns npos and the whole text is taken; an empty answer
                        // stays empty and leads to the local version.
                        controller->CheckVersion(version.substr(0, version.find(':')));
                      });
  try {
    SDKInterface::Instance().OnExit = [self] {
      if (StartUpController* controller = self.Get()) controller->OnExitGame();
    };
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot install the SDK's exit handler: {}", e.what());
  }
}

void StartUpController::CheckVersion(const std::string& version) {
  const std::string chosen =
      ChooseContentVersion(version, GameManager::localVersion, GameManager::packVersion);
  // The web URL must be set before GetiOSCheck starts, since the review files' addresses are built
  // from it.
  User_Config::SetWebServerUrl(foundation::CombinePath(User_Config::resource_server, chosen));
  engine::Log::Info("Set web url: {}", User_Config::web_url);
  if (User_Config::internal_sdk == 1)
    StartRoutine(GetiOSCheck());
  else
    onGetServerInfo.Invoke();
}

engine::Routine StartUpController::GetiOSCheck() {
  const std::string stamp = ReviewStamp();
  struct ReviewFile {
    const char* format;
    void (*apply)(const std::string& text, bool answered);
  };
  // Each entry pairs an address pattern with the code that stores the reply. That code runs
  // without an answer too: Checking then falls back to 0, while showVersion and show18Img keep
  // their earlier values.
  static const ReviewFile files[] = {
      {"{0}/android_check.txt?v={1}",
       [](const std::string& text, bool answered) {
         std::optional<std::int32_t> value;
         if (answered) {
           value = foundation::ParseDecimal<std::int32_t>(text);
           if (!value) engine::Log::Error("android_check.txt holds no integer: {}", text);
         }
         CenterServerManager::Instance()->Checking = value.value_or(0);
       }},
      {"{0}/showVersion.txt?v={1}",
       [](const std::string& text, bool answered) {
         if (answered) User_Config::showVersion = text;
       }},
      {"{0}/show18Img.txt?v={1}",
       [](const std::string& text, bool answered) {
         if (!answered) return;
         if (auto value = foundation::ParseDecimal<std::int32_t>(text))
           User_Config::show18Img = *value == 1;
         else
           engine::Log::Error("show18Img.txt holds no integer: {}", text);
       }},
  };
  bool first = true;
  for (const ReviewFile& file : files) {
    const std::string url = fmt::format(fmt::runtime(file.format), User_Config::web_url, stamp);
    if (first) engine::Log::Info("ask for android checking: {}", url);
    first = false;
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
    const float began = engine::Time::RealtimeSinceStartup();
    // Polls each frame instead of awaiting the request, which bounds the wait. The files are
    // fetched one after another, so the longest total wait is about three times kReviewFileBudget.
    while (!request->IsDone() && engine::Time::RealtimeSinceStartup() - began < kReviewFileBudget)
      co_await engine::NextFrame{};
    const bool answered = request->IsDone() && request->Error().empty();
    if (!request->IsDone())
      engine::Log::Warning("No answer within {} s: {}", kReviewFileBudget, url);
    else if (!answered)
      engine::Log::Warning("{}: {}", url, request->Error());
    file.apply(answered ? request->Text() : std::string(), answered);
  }
  // Raised whatever the three files gave, so a silent server delays start-up but does not stop it.
  onGetServerInfo.Invoke();
}

// ---- Server-list road ----

engine::Routine StartUpController::GetServerInfoByHttp() {
  // Counted before the request, so the first try is number 1. With a limit of 3, two failures
  // would each start another try and the third would show the notice.
  ++_getCount;
  _serverInfo.clear();
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(User_Config::server_url);
  co_await request;
  const std::string error = request->Error();
  if (error.empty()) {
    _serverInfo = request->Text();
    // Runs before the event, so listeners are called only after the reply has been handled.
    SetServerInfo();
    request.reset();
    onGetServerInfo.Invoke();
    co_return;
  }
  engine::Log::Error("{}", error);
  if (_getCount < kServerInfoAttempts) {
    // The retry is a fresh routine and this one ends, so only one request of the chain is under
    // way at a time.
    StartRoutine(GetServerInfoByHttp());
    co_return;
  }
  // The answer's value is ignored: whichever button closes the notice, the application quits.
  Notices::Show({.code = NoticeCode::ServerListFailed, .text = error, .onAnswer = [](DialogResult) {
                   QuitApplication();
                 }});
}

// Never goes below what is already installed. With local 120 and package 125, server "130" gives
// "130" and server "110" gives "125". An empty or unreadable server version gives the local 120,
// without regard to the package.
std::string StartUpController::ChooseContentVersion(std::string_view serverVersion, std::int64_t localVersion,
                                                    std::int64_t packVersion) {
  if (serverVersion.empty()) return std::to_string(localVersion);
  const std::optional<std::int64_t> server = foundation::ParseDecimal<std::int64_t>(serverVersion);
  if (!server) {
    engine::Log::Error("The server's content version is not a number: {}; the local version is used",
                       serverVersion);
    return std::to_string(localVersion);
  }
  const std::int64_t local = std::max(localVersion, packVersion);
  return *server < local ? std::to_string(local) : std::string(serverVersion);
}

// Replaces a numeric last segment by the chosen version and ends the result with one slash. With
// local 120 and package 125, "cdn/res/110/" becomes "cdn/res/125/", while "cdn/res" has no number
// at its end and becomes "cdn/res/".
std::string StartUpController::RebuildUpdateUrl(std::string_view updateUrl, std::int64_t localVersion,
                                                std::int64_t packVersion) {
  while (!updateUrl.empty() && updateUrl.back() == '/') updateUrl.remove_suffix(1);
  std::vector<std::string_view> segments;
  for (std::size_t at = 0;;) {
    const std::size_t slash = updateUrl.find('/', at);
    segments.push_back(
        updateUrl.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  std::string rebuilt;
  // Empty middle segments are kept, so the double slash after a URL scheme is rebuilt unchanged.
  // Numbers in earlier segments are copied as text; only the last one is taken as a version.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    std::optional<std::int64_t> version =
        last ? foundation::ParseDecimal<std::int64_t>(segments[i]) : std::nullopt;
    if (version)
      rebuilt += ChooseContentVersion(std::to_string(*version), localVersion, packVersion);
    else
      rebuilt += segments[i];
    rebuilt += '/';
  }
  return rebuilt;
}

// Returns false only when the reply is not a JSON object. Each missing or malformed part inside an
// object is logged and passed over, and the result is still true.
bool StartUpController::ApplyServerList(const std::string& reply_text) {
  const nlohmann::json reply = engine::ParseOutsideJson(reply_text).value_or(nlohmann::json());
  if (!reply.is_object()) {
    // The reply comes from outside and may be of any length: its head is enough to recognise it.
    constexpr std::size_t kShown = 1024;
    if (reply_text.size() <= kShown)
      engine::Log::Error("Get server list error: {}", reply_text);
    else
      engine::Log::Error("Get server list error: {}... ({} bytes)", reply_text.substr(0, kShown),
                         reply_text.size());
    return false;
  }
  if (auto it = reply.find("update_url"); it != reply.end() && it->is_string()) {
    User_Config::SetWebServerUrl(
        RebuildUpdateUrl(it->get<std::string>(), GameManager::localVersion, GameManager::packVersion));
  } else {
    engine::Log::Error("Server list: no \"update_url\" text; the web URL stays {}", User_Config::web_url);
  }
  if (auto it = reply.find("recommend_no"); it != reply.end()) {
    const std::optional<std::string> text = engine::JsonTextForm(*it);
    if (auto number = text ? foundation::ParseDecimal<std::int32_t>(*text) : std::nullopt)
      User_Config::SetDefaultServer(*number);
    else
      engine::Log::Error("Server list: \"recommend_no\" = {} is not an integer; skipped",
                         text.value_or("null"));
  } else {
    engine::Log::Error("Server list: no \"recommend_no\"; skipped");
  }
  // The list is created on first use; one that already exists is kept and the new servers are
  // appended to it.
  if (!User_Config::serverList) User_Config::serverList.emplace();
  std::vector<ServerInfo>& list = *User_Config::serverList;
  auto servers = reply.find("serverlist");
  if (servers == reply.end() || !servers->is_array()) {
    engine::Log::Error("Server list: no \"serverlist\" array; no server added");
  } else {
    const bool sdkBuild = User_Config::internal_sdk == 1;
    // The index goes along both for the log messages and as the sort key stored in the server.
    for (std::size_t i = 0; i < servers->size(); ++i)
      if (auto server = ReadServer((*servers)[i], i, sdkBuild)) list.push_back(std::move(*server));
  }
  // Puts the reply's last server first: positions 0, 1, 2 come out as 2, 1, 0. Stability keeps
  // entries with equal positions in the order they were added.
  std::stable_sort(list.begin(), list.end(),
                   [](const ServerInfo& a, const ServerInfo& b) { return a.openTime > b.openTime; });
  return true;
}

}  // namespace Brimwick
