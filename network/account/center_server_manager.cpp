/*
 * Sends the client's account requests as HTTP queries and applies the replies. An operation builds
 * a Query, and HttpRequest starts an AccountExchange for it and puts it in pending_. OnUpdate
 * polls that list, and Complete hands the body, or the word ERROR or TIMEOUT, to the completion
 * and sends failed requests again. Completions hold a handle to the manager, not a plain pointer,
 * because it may be destroyed while a request runs. Query and reply texts pass through LoggedText
 * on their way to the log, which masks tokens, signatures and keys.
 */
#include "network/account/center_server_manager.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/script_log.h"
#include "engine/net/http.h"
#include "engine/net/url.h"
#include "engine/platform/device.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/md5.h"
#include "foundation/services/notices.h"
#include "foundation/text/encoding.h"
#include "foundation/text/text_read.h"
#include "network/detail/json_text.h"
#include "network/platform/sdk_callback.h"
#include "network/platform/sdk_interface.h"

#ifndef ZR5_ACCOUNT_SIGN_KEY
// Used only when the build defines no key of its own; it becomes the initial AccountSignKey, which
// Sign() appends to the text it hashes.
#define ZR5_ACCOUNT_SIGN_KEY ""
#endif
#ifndef ZR5_GM_SIGN_KEY
#define ZR5_GM_SIGN_KEY ""
#endif

// Both keys stand above the reset registration because statics of one source file are initialized
// in the order of their definitions, so they have their values when RestoreAtReset is handed them.
std::string CenterServerManager::AccountSignKey = ZR5_ACCOUNT_SIGN_KEY;
std::string CenterServerManager::GmSignKey = ZR5_GM_SIGN_KEY;

namespace {

// Settings a run replaced go with the run: an engine reset gives them their initial values.
[[maybe_unused]] const bool kSettingsRestoredAtReset =
    engine::RestoreAtReset(CenterServerManager::AccountSignKey, CenterServerManager::GmSignKey,
                           CenterServerManager::TestLoginReply, CenterServerManager::DefaultAccountUrl,
                           CenterServerManager::DefaultCdnUrl, CenterServerManager::MaxReplyBytes);

}  // namespace

namespace network_detail {

// One sending of an account request, started on the HTTP thread. The handlers fill a state of their own
// (they may outlive this object); the main thread polls it and enforces the connect and whole-request
// time-outs on the engine's real-time clock.
class AccountExchange {
 public:
  // How a sending ended. The body is filled only for Finished and the error text only for failures
  // that came with a message; a time-out found by Poll has neither.
  struct Outcome {
    AccountRequestState state;
    std::string body;
    std::string error;
  };

  AccountExchange(std::string uri, std::int64_t maxBody)
      : request_(std::make_shared<engine::HttpRequest>(std::move(uri))), state_(std::make_shared<State>()) {
    request_->SetMaxBodyBytes(maxBody);
    // A finished exchange hands on the page's body whatever its status (a 500 page reaches the handler).
    request_->SetErrorStatusIsResponse(true);
    // Taken before Start, so the time spent connecting counts towards both time-outs.
    startedAt_ = engine::Time::RealtimeSinceStartup();
    std::shared_ptr<State> state = state_;
    engine::HttpHandlers handlers;
    // The handlers capture the shared state and not this. The head's arrival ends the connect
    // phase: from then on Poll applies only the whole-request time-out.
    handlers.onHead = [state](const engine::HttpHead&) {
      state->headReceived = true;
      return true;
    };
    handlers.onBody = [state](std::span<const std::uint8_t> bytes) {
      state->body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return true;
    };
    // Moves the collected body into the outcome. Set publishes it under the mutex, which is what
    // lets the main thread read a body that was filled without a lock.
    handlers.onDone = [state](const std::optional<engine::HttpError>& error) {
      state->Set(error ? FromError(*error, state->headReceived)
                       : Outcome{AccountRequestState::Finished, std::move(state->body), {}});
    };
    try {
      request_->Start(std::move(handlers));
    } catch (const std::exception& e) {
      // A Start that throws becomes an ordinary Error outcome, so the next Poll reports it and it
      // is sent again like a failure on the network.
      state_->Set({AccountRequestState::Error, {}, e.what()});
    }
  }
  // Dropping the exchange ends its sending. The state lives on through the handlers' own pointers,
  // so a handler that runs after this still has something to write to.
  ~AccountExchange() { request_->Abort(); }
  AccountExchange(const AccountExchange&) = delete;
  AccountExchange& operator=(const AccountExchange&) = delete;

  // The outcome once there is one; none while the sending runs.
  std::optional<Outcome> Poll() {
    // An outcome that is already there wins over the clock, so a reply that came before this poll
    // is delivered even if the limit has passed by now.
    if (auto outcome = state_->Get()) return outcome;
    const float elapsed = engine::Time::RealtimeSinceStartup() - startedAt_;
    std::optional<AccountRequestState> late;
    // The whole-request limit is tested first: once it is reached the result is TimedOut, with or
    // without a head. The connect limit counts only while no head has arrived.
    if (elapsed >= CenterServerManager::kRequestTimeout)
      late = AccountRequestState::TimedOut;
    else if (!state_->headReceived && elapsed >= CenterServerManager::kConnectTimeout)
      late = AccountRequestState::ConnectionTimedOut;
    if (!late) return std::nullopt;
    state_->Set({*late, {}, {}});  // an outcome that came meanwhile stays
    // The abort follows Set, so a cancellation it reports through onDone finds an outcome in place
    // and cannot turn the time-out into Aborted. The outcome is then read back, because a reply
    // may have finished between the first Get and Set.
    request_->Abort();
    return state_->Get();
  }

 private:
  struct State {
    std::atomic<bool> headReceived{false};
    std::string body;  // the HTTP thread's until the outcome is set
    std::mutex mutex;
    std::optional<Outcome> outcome;

    // The first outcome stays and later ones are dropped, which settles the race between onDone
    // and the time-outs of Poll.
    void Set(Outcome o) {
      std::lock_guard lock(mutex);
      if (!outcome) outcome = std::move(o);
    }
    // Returns a copy, so OnUpdate can move the body out of it without changing the state.
    std::optional<Outcome> Get() {
      std::lock_guard lock(mutex);
      return outcome;
    }
  };

  // A time-out from the HTTP layer is split by whether a head had come. The difference matters in
  // Complete: TimedOut tells the completion, ConnectionTimedOut only sends again.
  static Outcome FromError(const engine::HttpError& e, bool headReceived) {
    switch (e.Kind()) {
      case engine::HttpErrorKind::RequestCanceled:
        return {AccountRequestState::Aborted, {}, e.what()};
      case engine::HttpErrorKind::Timeout:
        return {headReceived ? AccountRequestState::TimedOut : AccountRequestState::ConnectionTimedOut,
                {},
                e.what()};
      default:
        // Over the reply cap (LengthLimitExceeded) too: an error sending, re-sent like any other.
        return {AccountRequestState::Error, {}, e.what()};
    }
  }

  std::shared_ptr<engine::HttpRequest> request_;
  std::shared_ptr<State> state_;
  float startedAt_ = 0;
};

}  // namespace network_detail

namespace {

using Brimwick::NoticeCode;
using Brimwick::Notices;

// A query text: "name=value" pairs joined by "&", each value percent-encoded where it could change the
// query's structure.
class Query {
 public:
  // Only the value is encoded; the name is written as given and must already be fit for a query.
  // Adding "method" with "login" and then "pid" with 7 gives method=login&pid=7.
  Query& Add(std::string_view name, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_ += name;
    text_ += '=';
    text_ += engine::net::EncodeQueryValue(value);
    return *this;
  }
  // An absent value is sent as an empty one, so the name stays in the query. The temporary string
  // lives until the end of the return statement, long enough for the view of it.
  Query& Add(std::string_view name, const std::optional<std::string>& value) {
    return Add(name, std::string_view(value ? *value : std::string()));
  }
  // Needed for literals: without this overload they would convert equally well to a string_view, a
  // string or an optional string, and the call would be ambiguous.
  Query& Add(std::string_view name, const char* value) { return Add(name, std::string_view(value)); }
  Query& Add(std::string_view name, const std::string& value) { return Add(name, std::string_view(value)); }
  Query& Add(std::string_view name, std::int64_t value) { return Add(name, std::to_string(value)); }
  Query& Add(std::string_view name, std::int32_t value) { return Add(name, std::to_string(value)); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The current local time as "yyyy-MM-dd HH:mm:ss".
std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own structure, where localtime would share one static buffer
  // with other callers.
  localtime_r(&now, &local);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

// --- reading reply values (the text form of each JSON value, as the servers mix numbers and texts) ---

// A value of a reply that does not read as what it must be.
struct UnreadableReply {
  // Does not derive from std::exception, so only a handler that names this type, or a catch-all,
  // takes it.
  std::string what;
};

// A missing key and a null both give nullopt, which the reply handlers take as "leave the field as
// it is".
std::optional<std::string> TextOf(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return engine::JsonTextForm(*it);
}

// Goes through the text form, so 12 and "12" read alike. Missing or null gives nullopt, while a
// value that is present but no 32-bit decimal integer throws.
std::optional<std::int32_t> IntOf(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  const std::optional<std::string> text = engine::JsonTextForm(*it);
  if (auto value = text ? foundation::ParseDecimal<std::int32_t>(*text) : std::nullopt) return value;
  throw UnreadableReply{fmt::format("\"{}\" is not an integer", key)};
}

std::optional<bool> BoolOf(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  // Lower case first, so "True" reads as true. A value without a text form becomes empty text and
  // throws below, as 1 and 0 do.
  const std::string text = engine::AsciiLower(engine::JsonTextForm(*it).value_or(""));
  if (text == "true") return true;
  if (text == "false") return false;
  throw UnreadableReply{fmt::format("\"{}\" is neither true nor false", key)};
}

// The reply's "errorCode" when it has one; UnreadableReply when it is no integer.
std::optional<std::int32_t> ErrorCodeOf(const nlohmann::json& reply) {
  return IntOf(reply, "errorCode");
}

// An array member; one that is not an array reads as empty.
nlohmann::json ArrayOf(const nlohmann::json& object, std::string_view key) {
  // Returns a copy, so the result does not depend on how long the parsed reply lives.
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : nlohmann::json::array();
}

// --- masking ---

constexpr std::string_view kSecretNames[] = {"token", "token_id",  "tokenId", "access_token",
                                             "sign",  "game_sign", "key"};

bool IsNameChar(char c) {
  // The cast is needed because isalnum is undefined for negative values, which the bytes of
  // non-ASCII text have where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// GM signatures made in this process, the newest last; masked wherever they appear.
struct GmSignatures {
  // Guards the list between SignGM, which adds to it, and MaskSecrets, which walks it.
  std::mutex mutex;
  std::deque<std::string> values;
};

GmSignatures& MadeGmSignatures() {
  // Made at first use, so the list is ready however early something is logged.
  static GmSignatures signatures;
  return signatures;
}

// The secret name that starts at `at` as a whole word, or empty.
std::string_view SecretNameAt(std::string_view text, std::size_t at) {
  // A name that only ends a longer word is no match: "token" inside "mytoken" is passed over.
  if (at > 0 && IsNameChar(text[at - 1])) return {};
  for (std::string_view name : kSecretNames) {
    // The name must also end here. In "token_id" the entry "token" fails because an underscore
    // follows, and the loop goes on to the entry "token_id".
    if (text.substr(at, name.size()) == name &&
        (at + name.size() >= text.size() || !IsNameChar(text[at + name.size()])))
      return name;
  }
  return {};
}

// Removes C0 and C1 control characters and DEL: server text cannot break or forge log lines.
std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Line feeds, carriage returns and tabs are in this range too, so a reply of several lines is
    // logged as one.
    if (c < 0x20 || c == 0x7F) continue;
    // UTF-8 writes the C1 controls as the byte C2 followed by 80 to 9F, so both bytes are skipped.
    // C2 A0, a no-break space, stays.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

// Masks the values of secret names in query form (name=value) and JSON form ("name": value, also with
// escaped quotes, as a JSON text inside a JSON string has them).
std::string MaskNamedValues(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  auto isQuote = [&](std::size_t at) -> std::size_t {  // the quote's length at `at`: 1 ("), 2 (\"), 0
    if (at < text.size() && text[at] == '"') return 1;
    if (at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"') return 2;
    return 0;
  };
  while (i < text.size()) {
    // JSON form: a quoted name, a colon, a value.
    if (const std::size_t q = isQuote(i)) {
      // The name has to be closed by the same kind of quote that opened it, plain or escaped.
      // Without a name q2 is 0, which never equals q here, and the text is copied as it stands.
      const std::string_view name = SecretNameAt(text, i + q);
      const std::size_t afterName = i + q + name.size();
      const std::size_t q2 = name.empty() ? 0 : isQuote(afterName);
      if (q2 == q) {
        std::size_t at = afterName + q2;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at < text.size() && text[at] == ':') {
          ++at;
          while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
          // Copies everything up to the value, spaces included, so only the value changes:
          // "token": "abc" is logged as "token": "***".
          out.append(text.substr(i, at - i));
          std::size_t end = at;
          if (const std::size_t vq = isQuote(at); vq == q) {
            // In plain quotes a backslash takes the next character with it, so the inner quote of
            // "a\"b" does not end the value. In the escaped form the scan goes on to the next
            // backslash and quote pair.
            end = at + vq;
            while (end < text.size() && isQuote(end) != vq) end += (vq == 1 && text[end] == '\\') ? 2 : 1;
            // Steps past the closing quote. For text that ends inside the value the minimum keeps
            // the end within the text, and all that remains counts as the value.
            end = std::min(text.size(), end + vq);
          } else {
            // A value without quotes, such as a number, runs to a comma, closing bracket, blank or
            // backslash. It is masked as a string all the same: "key":5 becomes "key":"***".
            while (end < text.size() &&
                   std::string_view(",}] \t\\").find(text[end]) == std::string_view::npos)
              ++end;
          }
          out += q == 1 ? "\"***\"" : "\\\"***\\\"";
          i = end;
          continue;
        }
      }
      // Copies the quote alone and goes on right behind it, so a query inside quotes, as in
      // "token=abc", still reaches the query form below.
      out.append(text.substr(i, q));
      i += q;
      continue;
    }
    // Query form: a name, "=", the value up to the next separator.
    if (const std::string_view name = SecretNameAt(text, i); !name.empty()) {
      const std::size_t eq = i + name.size();
      if (eq < text.size() && text[eq] == '=') {
        out.append(name);
        out += "=***";
        // The value ends at the next separator, quote, angle bracket or blank, which is kept:
        // token=abc&pid=7 becomes token=***&pid=7.
        std::size_t end = eq + 1;
        while (end < text.size() && std::string_view("&#\"<> \t").find(text[end]) == std::string_view::npos)
          ++end;
        i = end;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view secret) {
  // An empty text is found at every position, so without this return the loop would insert
  // asterisks without end.
  if (secret.empty()) return;
  // Goes on behind the three asterisks just written, so the mask itself is not searched again.
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), "***");
}

}  // namespace

// ---- creation and settings ----

CenterServerManager* CenterServerManager::Instance() {
  // OnDestroy resets this handle, so the first call after the manager was destroyed goes through
  // the creation below again.
  if (instance) return instance.Get();
  // An object of this name that already exists is used as the host; one made here is kept when
  // scenes are loaded, and the manager with it.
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
  // An empty setting leaves the target at the address it already has. The key is used only to name
  // the setting in the warning.
  auto take = [](std::string& target, const std::string& configured, std::string_view key) {
    if (configured.empty()) return;
    target = configured;
    if (engine::AsciiLower(std::string_view(configured).substr(0, 7)) == "http://")
      engine::Log::Warning("The configured {} is plain http: account traffic is not encrypted", key);
  };
  take(url, Config::User_Config::sdk_server_url, "sdk_server_link");
  take(cdnUrl, Config::User_Config::cdn_server_url, "cdn_server_link");
}

void CenterServerManager::SetIsWhite(bool value) {
  isWhite_ = value;
  engine::ScriptLog::SetEnabled(true);
}

void CenterServerManager::SetLoginType(std::string value) {
  loginType_ = std::move(value);
  engine::Log::Info("LoginType: {}", WithoutControls(loginType_));
}

std::string CenterServerManager::Sign() const {
  // Hashes the number, the method and the key directly one after another, so their order is part
  // of the signature. The method is the manager's Method field, which need not be the "method"
  // value that a query sends.
  return Quillmore::MD5::ComputeString(std::to_string(Pid) + Method + AccountSignKey);
}

std::int64_t CenterServerManager::ConvertDateTimeInt() {
  using namespace std::chrono;
  // Whole seconds since the Unix epoch, independent of the time zone, unlike the texts of
  // LocalDateTime.
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A failing SDK costs only this value: the query is sent with an empty one. Mac and Ip do the
// same.
std::string CenterServerManager::ImeiOrIdfa() const {
  try {
    return SDKInterface::Instance().GetIMEI().value_or("");
  } catch (const std::exception& e) {
    engine::Log::Warning("The SDK gives no device identifier: {}", e.what());
    return "";
  }
}

std::string CenterServerManager::Mac() const {
  try {
    return SDKInterface::Instance().GetMacAddr().value_or("");
  } catch (const std::exception& e) {
    engine::Log::Warning("The SDK gives no MAC address: {}", e.what());
    return "";
  }
}

std::string CenterServerManager::Ip() {
  std::string address;
  try {
    address = SDKInterface::Instance().GetIpAddr().value_or("");
  } catch (const std::exception& e) {
    engine::Log::Warning("The SDK gives no IP address: {}", e.what());
  }
  // Cuts off the zone of an IPv6 address, such as %wlan0. Without a percent sign find returns npos
  // and substr keeps the whole text.
  ip = address.substr(0, address.find('%'));
  return ip;
}

// ---- logging ----

std::string CenterServerManager::MaskSecrets(std::string_view text) {
  // Control characters go first, since one inside a name or a key would keep it from being
  // recognized. Named values are masked next, then the two keys and the made signatures wherever
  // else they appear.
  std::string masked = MaskNamedValues(WithoutControls(text));
  ReplaceAll(masked, AccountSignKey);
  ReplaceAll(masked, GmSignKey);
  GmSignatures& made = MadeGmSignatures();
  std::lock_guard lock(made.mutex);
  for (const std::string& signature : made.values) ReplaceAll(masked, signature);
  return masked;
}

std::string CenterServerManager::LoggedText(std::string_view text) {
  // Masked before it is cut: a secret that the cut had split would no longer match.
  std::string masked = MaskSecrets(text);
  if (masked.size() <= kMaxLoggedText) return masked;
  // If the byte at the limit continues a UTF-8 character, the cut moves back to that character's
  // first byte. With the limit on the third byte of a character, it moves back two bytes and drops
  // the whole character.
  std::size_t cut = kMaxLoggedText;
  while (cut > 0 && (static_cast<unsigned char>(masked[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  const std::size_t rest = masked.size() - cut;
  masked.resize(cut);
  return fmt::format("{}... ({} more bytes)", masked, rest);
}

// ---- the HTTP request wrapper ----

void CenterServerManager::HttpRequest(std::string base, std::string data, Completion completion, int time) {
  engine::Log::Info("URL: {}?{}", LoggedText(base), LoggedText(data));
  Pending request;
  // Built from base and data before they are moved into the request, which keeps them for sending
  // again. A negative MaxReplyBytes counts as 0.
  request.exchange = std::make_shared<network_detail::AccountExchange>(
      fmt::format("{}?{}", base, data), std::max<std::int64_t>(0, MaxReplyBytes));
  request.base = std::move(base);
  request.data = std::move(data);
  request.completion = std::move(completion);
  // The number of earlier sendings of the same request: 0 for a new one, one more each time
  // Complete sends it again.
  request.time = time;
  pending_.push_back(std::move(request));
}

void CenterServerManager::HttpRequest(std::string data, Completion completion) {
  HttpRequest(url, std::move(data), std::move(completion), 0);
}

void CenterServerManager::OnUpdate() {
  // Completions may send new requests; they join the list for the next frame.
  std::vector<Pending> running;
  running.swap(pending_);
  std::vector<std::pair<Pending, network_detail::AccountExchange::Outcome>> done;
  // All polling is done before any completion runs. Requests still under way are back in pending_
  // by then, so if a completion destroys the manager, OnDestroy finds and ends them.
  for (Pending& request : running) {
    if (auto outcome = request.exchange->Poll())
      done.emplace_back(std::move(request), std::move(*outcome));
    else
      pending_.push_back(std::move(request));
  }
  const engine::Handle<CenterServerManager> self(this);
  for (auto& [request, outcome] : done) {
    if (!self) return;  // a completion destroyed the client: the rest end silently
    try {
      // A completion that throws is logged and the remaining ones still run.
      Complete(request, outcome.state, outcome.body, outcome.error);
    } catch (const std::exception& e) {
      engine::Log::Exception("Account request completion failed: {}", e.what());
    } catch (...) {
      engine::Log::Exception("Account request completion failed");
    }
  }
}

void CenterServerManager::Complete(Pending& request, AccountRequestState state, const std::string& body,
                                   const std::string& error) {
  auto resend = [&] {
    // kMaxSendings counts the first sending too: if it were 3, the values 0, 1 and 2 would be sent
    // and a fourth sending refused. The completion is copied, because this sending may still call
    // it.
    const int next = request.time + 1;
    if (next < kMaxSendings) HttpRequest(request.base, request.data, request.completion, next);
  };
  switch (state) {
    case AccountRequestState::Finished:
      engine::Log::Info("Request Finished Successfully!\n{}", LoggedText(body));
      // The completion may be empty: StepLogRequest and LoginInfoLog pass nullptr.
      if (request.completion) request.completion(body);
      break;
    case AccountRequestState::Error:
      engine::Log::Error("Request Finished with Error! {}",
                         error.empty() ? "No Exception" : LoggedText(error));
      // Sent again before the completion is called, since the completion may destroy the manager.
      // It hears of each failed sending and not just the last: an error followed by a success
      // gives it "ERROR" and later the body, so completions must bear more than one call.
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
      // An aborted sending and a connection time-out are sent again without telling the
      // completion.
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
  // Only the registered manager clears the handle; the end of another one leaves it alone.
  if (instance == this) instance.Reset();
}

void CenterServerManager::Send(std::string_view label, const std::string& query, Completion completion) {
  // The label is itself the format text and needs one {} where the masked query goes. fmt::runtime
  // is required because the label is not known at compile time.
  engine::ScriptLog::Info(fmt::format(fmt::runtime(label), LoggedText(query)));
  HttpRequest(url, query, std::move(completion), 0);
}

CenterServerManager::Completion CenterServerManager::Guarded(
    void (CenterServerManager::*handle)(const std::string&)) {
  // The handle is tested at the time of the reply, so a manager that is gone by then is not
  // called. A captured this could not be tested.
  return [self = engine::Handle<CenterServerManager>(this), handle](const std::string& result) {
    if (CenterServerManager* manager = self.Get()) (manager->*handle)(result);
  };
}

// ---- login ----

void CenterServerManager::LoginRequest(std::function<void()> callback) {
  engine::ScriptLog::Info("start用户登录接口: ");
  Query query;
  query.Add("appID", AppID)
      .Add("channelID", ChannelID)
      .Add("userID", UserID)
      .Add("token", Token)
      .Add("imeiOrIdfa", ImeiOrIdfa())
      .Add("method", "login")
      .Add("pid", Pid)
      .Add("sign", Sign())
      .Add("logintype", loginType_)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("token_id", TokenId)
      .Add("isIOS", "0")
      .Add("checking", Checking);
  // The caller's callback runs after LoginCallback whatever the result was, time-outs and error
  // codes included. It takes no argument, so the caller has to look at the manager's fields to
  // learn how the login went.
  Send("用户登录接口: {}", query.Text(),
       [self = engine::Handle<CenterServerManager>(this),
        callback = std::move(callback)](const std::string& result) {
         if (CenterServerManager* manager = self.Get()) manager->LoginCallback(result);
         if (callback) callback();
       });
}

std::string CenterServerManager::ErrorCodeText(std::int32_t error) {
  // Codes 0 to 20 have a tip of their own, so 7 looks up ERROR_CODE_7. Another code gives an empty
  // text, to which a development build still adds the number: 25 gives ", ErrorCode:25".
  std::string text =
      error >= 0 && error <= 20 ? Notices::Tip(fmt::format("ERROR_CODE_{}", error)) : std::string();
  if (engine::Device::Facts().developmentBuild) return fmt::format("{}, ErrorCode:{}", text, error);
  return text;
}

void CenterServerManager::LoginCallback(const std::string& result) {
  // The two words Complete passes for a failed sending. They are no JSON, so without this test
  // they would be logged as a parse error and the player would see no notice.
  if (result == "TIMEOUT" || result == "ERROR") {
    Notices::Show({.code = NoticeCode::LoginTimeout, .text = "登陆超时"});
    return;
  }
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  if (!parsed || !parsed->is_object()) {
    engine::ScriptLog::Error("Login callback json parse error!");
    return;
  }
  const nlohmann::json& reply = *parsed;

  // Every value is read before anything changes: a reply with a value that does not read changes nothing.
  struct LoginData {
    std::optional<std::string> time, token, accountName, accessToken;
    std::optional<nlohmann::json> roleInfoList, lastServer, serverList;
    std::optional<bool> showAccount, versionView, isWhite;
  } data;
  bool hasData = false;
  try {
    // A reply without an "errorCode" counts as a success. A non-zero code ends the handling before
    // "data" is looked at.
    if (const std::optional<std::int32_t> code = ErrorCodeOf(reply); code && *code != 0) {
      engine::ScriptLog::Error("errorCode: {}", *code);
      Notices::Show({.code = NoticeCode::AccountError, .text = ErrorCodeText(*code)});
      return;
    }
    // A missing or null "data" is accepted and changes nothing, because hasData stays false.
    // Another value that is not an object makes the reply unreadable.
    if (auto it = reply.find("data"); it != reply.end() && !it->is_null()) {
      if (!it->is_object()) throw UnreadableReply{"\"data\" is not an object"};
      const nlohmann::json& d = *it;
      hasData = true;
      data.time = TextOf(d, "time");
      data.token = TextOf(d, "token");
      data.accountName = TextOf(d, "accountName");
      // The test for the key tells two cases apart: a missing list leaves the present one alone,
      // while a list of the wrong type is read as empty and replaces it.
      if (d.contains("roleInfoList")) data.roleInfoList = ArrayOf(d, "roleInfoList");
      if (d.contains("lastServer")) data.lastServer = ArrayOf(d, "lastServer");
      if (d.contains("serverList")) data.serverList = ArrayOf(d, "serverList");
      data.showAccount = BoolOf(d, "showAccount");
      data.versionView = BoolOf(d, "versionView");
      data.accessToken = TextOf(d, "access_token");
      data.isWhite = BoolOf(d, "isWhite");
    }
  } catch (const UnreadableReply& e) {
    engine::ScriptLog::Error("Login callback json parse error! {}", e.what);
    return;
  }

  if (hasData) {
    using Config::User_Config;
    // The configuration's lists change together or not at all.
    const auto servers = User_Config::serverList;
    const auto lastServers = User_Config::lastServerList;
    const auto roles = User_Config::roleInfoList;
    try {
      if (data.roleInfoList) {
        if (User_Config::roleInfoList) User_Config::roleInfoList->clear();
        User_Config::SetRoleInfoList(*data.roleInfoList);
      }
      if (data.lastServer) {
        if (User_Config::lastServerList) User_Config::lastServerList->clear();
        User_Config::SetLastServerList(*data.lastServer);
        if (User_Config::lastServerList) User_Config::SetServerListLevel(*User_Config::lastServerList);
      }
      if (data.serverList) {
        if (User_Config::serverList) User_Config::serverList->clear();
        User_Config::SetServerList(*data.serverList);
        if (User_Config::serverList) User_Config::SetServerListLevel(*User_Config::serverList);
      }
    } catch (const std::exception& e) {
      User_Config::serverList = servers;
      User_Config::lastServerList = lastServers;
      User_Config::roleInfoList = roles;
      engine::ScriptLog::Error("Login callback json parse error! {}", e.what());
      return;
    }
    auto list = [](const nlohmann::json& array) {
      return std::vector<nlohmann::json>(array.begin(), array.end());
    };
    // Reached only once the configuration has taken the lists, since the handler above returns. A
    // value the reply did not have leaves its field as it was.
    if (data.time) Time = *data.time;
    if (data.token) Token = *data.token;
    if (data.accountName) AccountName = *data.accountName;
    if (data.roleInfoList) RoleInfoList = list(*data.roleInfoList);
    if (data.lastServer) LastServer = list(*data.lastServer);
    if (data.serverList) ServerList = list(*data.serverList);
    if (data.showAccount) ShowAccount = *data.showAccount;
    if (data.versionView) VersionView = *data.versionView;
    if (data.accessToken) Access_token = *data.accessToken;
    // Goes through the setter and not the field, because the setter also switches the script log
    // on.
    if (data.isWhite) SetIsWhite(*data.isWhite);
  }
  engine::ScriptLog::Info("用户登录接口回调: {}", LoggedText(result));
}

// ---- reports ----

void CenterServerManager::StepLogRequest(std::int32_t stepFlag) {
  if (stepFlag == 5 || stepFlag == 6 || stepFlag == 7) return;
  Query query;
  query.Add("accName", AccountName)
      .Add("sid", Sid)
      .Add("channel_id", Channel_id)
      .Add("stepFlag", stepFlag)
      .Add("method", "clientStepLog")
      .Add("pid", Pid)
      .Add("sign", Sign())
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("appid", AppID);
  Send("登录打点接口: {}", query.Text(), nullptr);
}

void CenterServerManager::LoginInfoLog(const std::string& nickname, const std::string& roleId) {
  Query query;
  query.Add("accName", AccountName)
      .Add("sid", Sid)
      .Add("mac", Mac())
      .Add("imeiOrIdfa", ImeiOrIdfa())
      .Add("channel_id", Channel_id)
      .Add("nickname", nickname)
      .Add("roleid", roleId)
      .Add("method", "loginInfoLog")
      .Add("pid", Pid)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("sign", Sign());
  Send("登录日志接口: {}", query.Text(), nullptr);
}

void CenterServerManager::ChatMonitor(const std::string& nickName, const std::string& roleId,
                                      const std::string& msg, std::int32_t chatChannel) {
  // A use_dadian of 0 turns this report off, as it does in UpgradeInfo; the other reports here do
  // not look at it.
  if (Config::User_Config::use_dadian == 0) return;
  std::string text;
  // Covers only the building of the query: if that fails, the report is dropped with a log line
  // and the caller, usually a chat script, goes on.
  try {
    Query query;
    query.Add("accName", AccountName)
        .Add("sid", Sid)
        .Add("nickname", nickName)
        .Add("roleid", roleId)
        .Add("msg", msg)
        .Add("method", "chatMonitor")
        .Add("pid", Pid)
        .Add("sign", Sign())
        .Add("sdktype", Config::User_Config::sdkType)
        .Add("Ip", Ip())
        .Add("chatchannel", chatChannel);
    text = query.Text();
  } catch (const std::exception& e) {
    engine::ScriptLog::Info(LoggedText(e.what()));
    return;
  }
  Send("聊天监控接口: {}", text, [](const std::string&) {});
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
  Send("设置最后登录服务器: {}", query.Text(), [](const std::string&) {});
}

void CenterServerManager::CreateRoleInfo(const std::string& name, std::int32_t level,
                                         const std::string& roleId, std::int32_t vip) {
  Query query;
  query.Add("regTime", LocalDateTime())
      .Add("accounts", AccountName)
      .Add("nickName", StringToUnicode(name))
      .Add("roleLevel", level)
      .Add("method", "roleInfoLog")
      .Add("pid", Pid)
      .Add("role_id", roleId)
      .Add("serverId", Sid)
      .Add("ip", Ip())
      .Add("vipLevel", vip)
      .Add("sign", Sign())
      .Add("appid", AppID)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("timestamp", ConvertDateTimeInt());
  Send("创建角色信息接口: {}", query.Text(), [](const std::string&) {});
}

void CenterServerManager::UpgradeInfo(const std::string& name, const std::string& roleId,
                                      std::int32_t level) {
  if (Config::User_Config::use_dadian == 0) return;
  Query query;
  query.Add("accounts", AccountName)
      .Add("nickName", name)
      .Add("roleId", roleId)
      .Add("roleLevel", level)
      .Add("serverId", Sid)
      .Add("updateTime", LocalDateTime())
      .Add("method", "upgradeInfoLog")
      .Add("pid", Pid)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("sign", Sign());
  Send("升级记录接口: {}", query.Text(), [](const std::string&) {});
}

void CenterServerManager::UpdateRoleInfo(const std::string& name, const std::string& roleId,
                                         std::int32_t level, std::int32_t vip, const std::string& newName) {
  Query query;
  query.Add("accounts", AccountName)
      .Add("nickName", name)
      .Add("roleId", roleId)
      .Add("roleLevel", level)
      .Add("serverId", Sid)
      .Add("vipLv", vip)
      .Add("newNickName", newName)
      .Add("method", "updateRoleInfoLog")
      .Add("pid", Pid)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("sign", Sign());
  Send("更新角色信息接口: {}", query.Text(), [](const std::string&) {});
}

void CenterServerManager::UpdateLogin() {
  // Rounded up, so a second that has begun counts: 12.2 is reported as 13.
  const auto online = static_cast<std::int64_t>(std::ceil(engine::Time::RealtimeSinceStartup()));
  Query query;
  query.Add("accounts", AccountName)
      .Add("serverId", Sid)
      .Add("onlineSecs", online)
      .Add("method", "updateLoginLog")
      .Add("pid", Pid)
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("sign", Sign());
  Send("用户退出时记录在线时长接口: {}", query.Text(), [](const std::string&) {});
}

// ---- notices, buttons, orders ----

void CenterServerManager::GetNoticeInfo(std::function<void(const std::string&)> callback) {
  Query query;
  query.Add("method", "getNoticeInfo")
      .Add("pid", Pid)
      .Add("sign", Sign())
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("appid", AppID);
  engine::ScriptLog::Info("公告参数：" + LoggedText(query.Text()));
  HttpRequest(
      url, query.Text(),
      [self = engine::Handle<CenterServerManager>(this),
       callback = std::move(callback)](const std::string& r) {
        if (CenterServerManager* manager = self.Get()) manager->OnNoticeReply(r, callback);
      },
      0);
}

// The callback gets the notices as JSON text, or an empty text for an error code or an unreadable
// reply. It is not called when the text is no JSON, as with "ERROR" and "TIMEOUT", or when the
// notices are missing.
void CenterServerManager::OnNoticeReply(const std::string& result,
                                        const std::function<void(const std::string&)>& callback) {
  engine::Log::Info("获取公告信息: {}", LoggedText(result));
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  if (!parsed) return;
  std::optional<std::string> notices;
  try {
    if (!parsed->is_object()) throw UnreadableReply{"the reply is not an object"};
    if (const std::optional<std::int32_t> code = ErrorCodeOf(*parsed); code && *code != 0) {
      engine::ScriptLog::Error("errorCode: {}", *code);
      if (callback) callback("");
      return;
    }
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_object()) return;
    // The notices lie one level down, in a "data" member of the reply's own "data".
    auto inner = data->find("data");
    if (inner == data->end()) return;
    // By default dump throws on a string that is not valid UTF-8; the replace handler puts U+FFFD
    // in its place. The indent of -1 gives compact text on one line.
    notices = inner->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const UnreadableReply& e) {
    engine::Log::Exception("Notice reply: {}", e.what);
    if (callback) callback("");
    return;
  }
  // Each path that leaves notices without a value has returned above, so there is one to
  // dereference.
  if (callback) callback(*notices);
}

void CenterServerManager::ButtonControll() {
  Query query;
  query.Add("method", "buttonControll")
      .Add("pid", Pid)
      .Add("serverId", Sid)
      .Add("sign", Sign())
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("appid", AppID);
  Send("控制客服按钮是否屏蔽: {}", query.Text(), Guarded(&CenterServerManager::OnButtonReply));
}

void CenterServerManager::OnButtonReply(const std::string& result) {
  engine::ScriptLog::Info("控制客服按钮是否屏蔽: {}", LoggedText(result));
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  // "ERROR" and "TIMEOUT" from Complete end here as well, since they are no JSON, and the button
  // states stay as they were.
  if (!parsed || !parsed->is_object()) return;
  try {
    if (const std::optional<std::int32_t> code = ErrorCodeOf(*parsed); code && *code != 0) {
      engine::ScriptLog::Error("errorCode: {}", *code);
      return;
    }
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_object()) return;
    // All three read before any is stored.
    const std::optional<std::int32_t> guanwang = IntOf(*data, "guanwang");
    const std::optional<std::int32_t> kefu = IntOf(*data, "kefu");
    const std::optional<std::int32_t> bugmsg = IntOf(*data, "bugmsg");
    if (guanwang) GuanwangBtnState = *guanwang;
    if (kefu) KefuBtnState = *kefu;
    if (bugmsg) BugmsgBtnState = *bugmsg;
  } catch (const UnreadableReply& e) {
    engine::Log::Exception("Button reply: {}", e.what);
  }
}

void CenterServerManager::AddOrderInfo(std::int32_t itemId, const std::string& roleId, std::int32_t roleLevel,
                                       std::function<void(const std::string&)> callback) {
  Query query;
  query.Add("itemId", itemId)
      .Add("role_id", roleId)
      .Add("accounts", AccountName)
      .Add("serverId", Sid)
      .Add("roleLevel", roleLevel)
      .Add("gameQn", "")
      .Add("channel_id", Channel_id)
      .Add("method", "addOrderInfoLog")
      .Add("pid", Pid)
      .Add("appid", AppID)
      .Add("sign", Sign())
      .Add("sdktype", Config::User_Config::sdkType)
      .Add("timestamp", ConvertDateTimeInt());
  // The callback is reached only through the manager: unlike in LoginRequest, it is not called
  // once the manager is gone.
  Send("下订单接口: {}", query.Text(),
       [self = engine::Handle<CenterServerManager>(this),
        callback = std::move(callback)](const std::string& r) {
         if (CenterServerManager* manager = self.Get()) manager->OnOrderReply(r, callback);
       });
}

void CenterServerManager::OnOrderReply(const std::string& reply,
                                       const std::function<void(const std::string&)>& callback) {
  std::string result = reply;
  // The search resumes at the place of the removed mark, so marks that follow one another are all
  // taken out.
  for (std::size_t at = result.find("\xEF\xBB\xBF"); at != std::string::npos;
       at = result.find("\xEF\xBB\xBF", at))
    result.erase(at, 3);
  engine::ScriptLog::Info("下订单接口返回: {}", LoggedText(result));
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  if (!parsed || !parsed->is_object()) return;
  std::optional<std::string> orderId;
  try {
    if (const std::optional<std::int32_t> code = ErrorCodeOf(*parsed); code && *code != 0) {
      engine::ScriptLog::Error("errorCode: {}", *code);
      if (callback) callback("");
      return;
    }
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_object()) return;
    // TextOf takes a value in its text form and throws no UnreadableReply; the handler below is
    // there for an "errorCode" that is no integer.
    const std::optional<std::string> gameSign = TextOf(*data, "game_sign");
    const std::optional<std::string> guid = TextOf(*data, "game_guid");
    const std::optional<std::string> subject = TextOf(*data, "subject");
    const std::optional<std::string> notify = TextOf(*data, "notifyUrl");
    if (gameSign) GameSign = *gameSign;
    if (guid) gameGuid = *guid;
    if (subject) PaySubject = *subject;
    if (notify) NotifyUrl = *notify;
    orderId = TextOf(*data, "cpOrderId");
  } catch (const UnreadableReply& e) {
    engine::Log::Exception("Order reply: {}", e.what);
    if (callback) callback("");
    return;
  }
  // Called last, so the callback finds GameSign, PaySubject and NotifyUrl of this order already
  // stored. Without a "cpOrderId" it is not called.
  if (orderId && callback) callback(*orderId);
}

// ---- content version ----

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
  engine::ScriptLog::Info("获取cdn数据: {}, 请求cdnUrl: {}", LoggedText(query.Text()), LoggedText(cdnUrl));
  // Send always uses url, so the request to cdnUrl has to go through HttpRequest directly.
  HttpRequest(
      cdnUrl, query.Text(),
      [self = engine::Handle<CenterServerManager>(this),
       callback = std::move(callback)](const std::string& r) {
        if (CenterServerManager* manager = self.Get()) manager->OnCdnReply(r, callback);
      },
      0);
}

void CenterServerManager::OnCdnReply(
    const std::string& result, const std::function<void(const std::string&, const std::string&)>& callback) {
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(result);
  if (parsed && parsed->is_object()) {
    const nlohmann::json& reply = *parsed;
    // A value the reply does not have keeps its earlier content, and the callback then gets that.
    if (auto version = TextOf(reply, "version")) Version = *version;
    if (auto package = TextOf(reply, "packageUrl")) PackageUrl = *package;
    // Starts at the present number, so a reply whose "packversion" is missing or no integer does
    // not count as newer.
    std::int32_t reported = PackVersion;
    try {
      if (auto value = IntOf(reply, "packversion")) reported = *value;
    } catch (const UnreadableReply& e) {
      engine::Log::Error("Content version reply: {}", e.what);
    }
    // Only a greater number stops the start: with a PackVersion of 3, a reported 4 shows the
    // notice, while 3 and 2 go on to the callback. After the notice the callback is not called.
    if (PackVersion < reported) {
      Notices::Show({.code = NoticeCode::VersionError,
                     .text = Notices::Tip("VERSION_ERROR"),
                     .onAnswer = [](Quillmore::MessageBox::DialogResult) {
                       try {
                         SDKInterface::Instance().UpdateGame();
                       } catch (const std::exception& e) {
                         engine::Log::Error("The SDK cannot open the game update: {}", e.what());
                       }
                       // Outside the try, so the game quits after the answer even when the SDK
                       // could not open the update. The lambda captures nothing and so does not
                       // depend on the manager being alive.
                       engine::Engine::Get().RequestQuit();
                     }});
      return;
    }
    engine::ScriptLog::Info("cdn返回: {}&{}&{}", LoggedText(Version), LoggedText(PackageUrl), reported);
  }
  // Also reached after a failed sending or a reply that is no JSON object; the callback then gets
  // the last known version and package address.
  if (callback) callback(Version, PackageUrl);
}

// ---- encoders ----

std::string CenterServerManager::StringToUnicode(std::string_view str) {
  // The loop below relies on well-formed UTF-8 here: it takes a character's length from its first
  // byte and reads the bytes after it without a check.
  const std::string valid =
      Quillmore::Encoding::GetString({reinterpret_cast<const std::uint8_t*>(str.data()), str.size()});
  std::string out;
  auto unit = [&](unsigned u) { out += fmt::format("\\u{:02x}{:02x}", (u >> 8) & 0xFF, u & 0xFF); };
  for (std::size_t i = 0; i < valid.size();) {
    const auto c = static_cast<unsigned char>(valid[i]);
    // The first byte gives the length, and the mask strips its marker bits; each further byte adds
    // six bits. For E4 B8 AD the length is 3 and the value goes from 4 to 138 to 4E2D, all in hex.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    i += n;
    if (cp <= 0xFFFF) {
      unit(static_cast<unsigned>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      unit(0xD800 + static_cast<unsigned>(v >> 10));
      unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
  }
  return out;
}

// Encodes every byte, letters and digits included: "a b" becomes %61%20%62. That is three
// characters for each byte, which is what the reserve counts on.
std::string CenterServerManager::UrlEncode(std::string_view str) {
  std::string out;
  out.reserve(str.size() * 3);
  for (char c : str) out += fmt::format("%{:02x}", static_cast<unsigned char>(c));
  return out;
}

std::string CenterServerManager::SignGM(std::string_view userId, std::int32_t serverNo, std::int32_t time) {
  // The fields follow one another without separators, as in userid=5serverno=2, with the key at
  // the end. Names and order are part of the signature, so a change here changes every result.
  std::string signature = Quillmore::MD5::ComputeString(
      fmt::format("game={}userid={}serverno={}time={}key={}", Config::User_Config::logoName, userId, serverNo,
                  time, GmSignKey));
  GmSignatures& made = MadeGmSignatures();
  std::lock_guard lock(made.mutex);
  // A signature made again is not stored twice, so repeated calls with the same values do not push
  // others out. The 65th different one removes the oldest.
  if (std::find(made.values.begin(), made.values.end(), signature) == made.values.end()) {
    made.values.push_back(signature);
    if (made.values.size() > 64) made.values.pop_front();
  }
  return signature;
}

void CenterServerManager::DataCollection(
    const std::string& type, const std::optional<std::string>& level, const std::optional<std::string>& name,
    const std::optional<std::string>& roleId, const std::optional<std::string>& partName,
    const std::optional<std::string>& balance, const std::optional<std::string>& vip,
    const std::optional<std::string>& createTime, const std::optional<std::string>& levelTime,
    const std::optional<std::string>& score) {
  std::string json = "{";
  auto key = [&](std::string_view k) {
    // More than one character means that a member already follows the opening brace, so the comma
    // goes before each member but the first.
    if (json.size() > 1) json += ',';
    network_detail::AppendJsonString(json, k);
    json += ':';
  };
  auto text = [&](std::string_view k, const std::optional<std::string>& v) {
    key(k);
    // An absent value is written as null, which keeps it distinct from an empty text.
    if (v)
      network_detail::AppendJsonString(json, *v);
    else
      json += "null";
  };
  text("level", level);
  text("roleName", name);
  text("roleId", roleId);
  key("serverId");
  // Written as a bare number; the other members are strings or null.
  json += std::to_string(Sid);
  text("serverName", ServerName);
  text("partName", partName);
  text("balance", balance);
  text("vip", vip);
  text("createTime", createTime);
  text("levelTime", levelTime);
  text("score", score);
  json += '}';
  try {
    // The type travels beside the JSON and not in it. An SDK that throws costs only this report,
    // as the caller sees no exception.
    SDKInterface::Instance().DataCollection(type, json);
  } catch (const std::exception& e) {
    engine::Log::Error("The SDK takes no data collection: {}", e.what());
  }
}

void CenterServerManager::TestSdkLoginBack() {
  if (!engine::Device::Facts().developmentBuild) {
    engine::Log::Warning("TestSdkLoginBack works only in development builds");
    return;
  }
  // Hands the configured test reply to the SDK's login handler, so what follows a login can be
  // tried without one.
  SDKCallback::InitCallback()->OnLoginSuc(TestLoginReply);
}
