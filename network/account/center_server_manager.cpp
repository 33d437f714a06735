#include "network/account/center_server_manager.h"
#include "engine/core/json.h"
#include "foundation/detail/text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "foundation/detail/text.h"
#include "foundation/md5.h"
#include "foundation/notices.h"
#include "foundation/user_config.h"
#include "network/platform/sdk_interface.h"

#ifndef ZR5_ACCOUNT_SIGN_KEY
#define ZR5_ACCOUNT_SIGN_KEY ""
#endif

std::string CenterServerManager::AccountSignKey = ZR5_ACCOUNT_SIGN_KEY;

namespace {

// Settings a run replaced go with the run: an engine reset gives them their initial values.
[[maybe_unused]] const bool kSettingsRestoredAtReset =
    engine::RestoreAtReset(CenterServerManager::AccountSignKey, CenterServerManager::DefaultAccountUrl,
                           CenterServerManager::DefaultCdnUrl);

}  // namespace

namespace network_detail {

// One sending of an account request: a GET on a thread of its own, polled by the main thread, which also
// enforces the connect and whole-request time-outs on the engine's real-time clock.
class AccountExchange {
 public:
  struct Outcome {
    AccountRequestState state;
    std::string body;
    std::string error;
  };

  explicit AccountExchange(std::string uri)
      : request_(std::make_shared<engine::HttpRequest>(std::move(uri))) {
    request_->SetMaxBodyBytes(engine::Http::Settings().maxInMemoryBytes);
    startedAt_ = engine::Time::RealtimeSinceStartup();
    thread_ = std::thread([this] { Run(); });
  }
  ~AccountExchange() {
    request_->Abort();
    if (thread_.joinable()) thread_.join();
  }
  AccountExchange(const AccountExchange&) = delete;
  AccountExchange& operator=(const AccountExchange&) = delete;

  // The outcome once there is one; none while the sending runs.
  std::optional<Outcome> Poll() {
    {
      std::lock_guard lock(mutex_);
      if (outcome_) return outcome_;
    }
    const float elapsed = engine::Time::RealtimeSinceStartup() - startedAt_;
    std::optional<AccountRequestState> late;
    if (elapsed >= CenterServerManager::kRequestTimeout)
      late = AccountRequestState::TimedOut;
    else if (!headReceived_ && elapsed >= CenterServerManager::kConnectTimeout)
      late = AccountRequestState::ConnectionTimedOut;
    if (!late) return std::nullopt;
    {
      std::lock_guard lock(mutex_);
      if (!outcome_) outcome_ = Outcome{*late, {}, {}};
    }
    request_->Abort();
    std::lock_guard lock(mutex_);
    return outcome_;
  }

 private:
  void Set(Outcome outcome) {
    std::lock_guard lock(mutex_);
    if (!outcome_) outcome_ = std::move(outcome);  // a time-out the main thread declared stays
  }

  void Run() {
    try {
      std::unique_ptr<engine::HttpResponse> response = request_->GetResponse();
      headReceived_ = true;
      std::string body;
      std::vector<std::uint8_t> buffer(16 * 1024);
      while (std::size_t n = response->Read(buffer))
        body.append(reinterpret_cast<const char*>(buffer.data()), n);
      if (response->EndedEarly()) {
        Set({AccountRequestState::Error, {}, "The connection closed before the whole reply arrived"});
        return;
      }
      Set({AccountRequestState::Finished, std::move(body), {}});
    } catch (const engine::HttpError& e) {
      switch (e.Kind()) {
        case engine::HttpErrorKind::RequestCanceled:
          Set({AccountRequestState::Aborted, {}, e.what()});
          break;
        case engine::HttpErrorKind::Timeout:
          Set({headReceived_ ? AccountRequestState::TimedOut : AccountRequestState::ConnectionTimedOut,
               {},
               e.what()});
          break;
        case engine::HttpErrorKind::ProtocolError:
          // An error status is a finished exchange; the HTTP layer does not keep the error page's body.
          if (e.StatusCode()) {
            Set({AccountRequestState::Finished, {}, {}});
            break;
          }
          [[fallthrough]];
        default:
          Set({AccountRequestState::Error, {}, e.what()});
      }
    } catch (const std::exception& e) {
      Set({AccountRequestState::Error, {}, e.what()});
    }
  }

  std::shared_ptr<engine::HttpRequest> request_;
  float startedAt_ = 0;
  std::atomic<bool> headReceived_{false};
  std::mutex mutex_;
  std::optional<Outcome> outcome_;
  std::thread thread_;
};

}  // namespace network_detail

namespace {

// Appends one query parameter: name, "=", the value and "&" unless it is the last one. Values go in as
// they are, unescaped, as the account server expects.
class Query {
 public:
  Query& Add(std::string_view name, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_ += name;
    text_ += '=';
    text_ += value;
    return *this;
  }
  Query& Add(std::string_view name, std::int64_t value) { return Add(name, std::to_string(value)); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

void QuitApplication() {
  engine::Engine::Get().RequestQuit();
}

}  // namespace

CenterServerManager* CenterServerManager::Instance() {
  if (instance) return instance.Get();
  engine::SceneObject* host = engine::SceneObject::Find("(csm_callback)");
  if (!host) {
    host = engine::SceneObject::Create("(csm_callback)");
    engine::KeepAcrossLoads(host);
  }
  CenterServerManager* manager = host->GetOrAddComponent<CenterServerManager>();
  instance = manager;
  manager->Init();
  return manager;
}

void CenterServerManager::Init() {
  if (!Config::User_Config::sdk_server_url.empty()) url = Config::User_Config::sdk_server_url;
  if (!Config::User_Config::cdn_server_url.empty()) cdnUrl = Config::User_Config::cdn_server_url;
}

std::string CenterServerManager::Sign() const {
  return Quillmore::MD5::ComputeString(std::to_string(Pid) + Method + AccountSignKey);
}

std::int64_t CenterServerManager::ConvertDateTimeInt() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string CenterServerManager::ImeiOrIdfa() const {
  try {
    return SDKInterface::Instance().GetIMEI().value_or("");
  } catch (const std::exception& e) {
    engine::Log::Warning("The SDK gives no device identifier: {}", e.what());
    return "";
  }
}

std::string CenterServerManager::MaskSecrets(std::string_view text) {
  static const std::regex query(R"((^|[?&])(token|token_id)=[^&]*)");
  static const std::regex member(R"re("(token|access_token)"(\s*):(\s*)("(\\.|[^"\\])*"|[^,}\]\s]+))re");
  std::string masked = std::regex_replace(std::string(text), query, "$1$2=***");
  return std::regex_replace(masked, member, "\"$1\"$2:$3\"***\"");
}

void CenterServerManager::DebugLog(std::string_view text) {
  engine::Log::Info("{}", MaskSecrets(text));
}

void CenterServerManager::HttpRequest(std::string base, std::string data, Completion completion, int time) {
  engine::Log::Info("URL: {}?{}", base, MaskSecrets(data));
  Pending request;
  request.exchange = std::make_shared<network_detail::AccountExchange>(fmt::format("{}?{}", base, data));
  request.base = std::move(base);
  request.data = std::move(data);
  request.completion = std::move(completion);
  request.time = time;
  pending_.push_back(std::move(request));
}

void CenterServerManager::OnUpdate() {
  // Completions may send new requests; they join the list for the next frame.
  std::vector<Pending> running;
  running.swap(pending_);
  std::vector<std::pair<Pending, network_detail::AccountExchange::Outcome>> done;
  for (Pending& request : running) {
    if (auto outcome = request.exchange->Poll())
      done.emplace_back(std::move(request), std::move(*outcome));
    else
      pending_.push_back(std::move(request));
  }
  for (auto& [request, outcome] : done) {
    try {
      Complete(request, outcome.state, outcome.body, outcome.error);
    } catch (const std::exception& e) {
      engine::Log::Exception("Account request completion failed: {}", e.what());
    }
  }
}

void CenterServerManager::Complete(Pending& request, AccountRequestState state, const std::string& body,
                                   const std::string& error) {
  auto resend = [&] {
    const int next = request.time + 1;
    if (next < kMaxSendings) HttpRequest(request.base, request.data, request.completion, next);
  };
  switch (state) {
    case AccountRequestState::Finished:
      engine::Log::Info("Request Finished Successfully!\n{}", MaskSecrets(body));
      if (request.completion) request.completion(body);
      break;
    case AccountRequestState::Error:
      engine::Log::Error("Request Finished with Error! {}", error.empty() ? "No Exception" : error);
      resend();
      if (request.completion) request.completion("ERROR");
      break;
    case AccountRequestState::TimedOut:
      engine::Log::Error("Processing the request Timed Out!");
      resend();
      if (request.completion) request.completion("TIMEOUT");
      break;
    case AccountRequestState::Aborted:
      engine::Log::Warning("Request Aborted!");
      resend();
      break;
    case AccountRequestState::ConnectionTimedOut:
      engine::Log::Error("Connection Timed Out!");
      resend();
      break;
  }
}

void CenterServerManager::OnDestroy() {
  // Ends the sendings still in flight; their completions are not called.
  pending_.clear();
  if (instance == this) instance.Reset();
}

void CenterServerManager::GetCdnData(std::string_view curVersion,
                                     std::function<void(const std::string&, const std::string&)> callback) {
  Query query;
  query.Add("version", curVersion)
      .Add("os", "android")
      .Add("imei", ImeiOrIdfa())
      .Add("pid", Pid)
      .Add("appid", AppID)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("packversion", PackVersion);
  DebugLog(fmt::format("获取cdn数据: {}, 请求cdnUrl: {}", query.Text(), cdnUrl));
  HttpRequest(
      cdnUrl, query.Text(),
      [self = engine::Handle<CenterServerManager>(this),
       callback = std::move(callback)](const std::string& result) {
        if (CenterServerManager* manager = self.Get()) manager->OnCdnReply(result, callback);
      },
      0);
}

void CenterServerManager::OnCdnReply(
    const std::string& result, const std::function<void(const std::string&, const std::string&)>& callback) {
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  const nlohmann::json reply = parsed.value_or(nlohmann::json());
  if (reply.is_object()) {
    if (auto it = reply.find("version"); it != reply.end()) Version = engine::JsonTextForm(*it).value_or("");
    if (auto it = reply.find("packageUrl"); it != reply.end())
      PackageUrl = engine::JsonTextForm(*it).value_or("");
    std::int32_t reported = PackVersion;
    if (auto it = reply.find("packversion"); it != reply.end()) {
      const std::optional<std::string> text = engine::JsonTextForm(*it);
      if (auto value = text ? foundation::detail::ParseDecimal<std::int32_t>(*text) : std::nullopt)
        reported = *value;
      else
        engine::Log::Error("Content version reply: \"packversion\" is not an integer: {}",
                           text.value_or("null"));
    }
    if (PackVersion < reported) {
      Brimwick::Notices::Show({.code = Brimwick::NoticeCode::VersionError,
                               .text = Brimwick::Notices::Tip("VERSION_ERROR"),
                               .onAnswer = [](Quillmore::MessageBox::DialogResult) {
                                 try {
                                   SDKInterface::Instance().UpdateGame();
                                 } catch (const std::exception& e) {
                                   engine::Log::Error("The SDK cannot open the game update: {}", e.what());
                                 }
                                 QuitApplication();
                               }});
      return;
    }
    DebugLog(fmt::format("cdn返回: {}&{}&{}", Version, PackageUrl, reported));
  }
  if (callback) callback(Version, PackageUrl);
}

void CenterServerManager::SetLastServer() {
  Query query;
  query.Add("accName", AccountName)
      .Add("sid", Sid)
      .Add("method", "setLastServer")
      .Add("pid", Pid)
      .Add("sign", Sign())
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("timestamp", ConvertDateTimeInt());
  DebugLog(fmt::format("设置最后登录服务器: {}", query.Text()));
  HttpRequest(
      url, query.Text(), [](const std::string&) {}, 0);
}
