#pragma once
// CenterServerManager: the client of the account server. A component on the persistent object
// "(csm_callback)"; it sends HTTP GET requests with signed query texts to the account API, reads their
// JSON replies, and keeps the account state of the current login for the scripts: account name, tokens,
// server and role lists, switches. Main thread only: completions are delivered by the component's
// per-frame step.
//
// Every request is built the same way: its parameters in their order as "name=value" joined by "&", each
// value percent-encoded where it could change the query's structure (engine::net::EncodeQueryValue), then
// logged, then sent through the HTTP request wrapper with its re-sends. Every reply is read by the one
// reply reader (AccountReply) where it is received, off the main thread, each endpoint reading its own
// values there too; the main thread applies the result. Logged query and reply texts pass MaskSecrets: no
// token, signature or key reaches a log. Failures the player must see go to the notice sink
// (foundation/services/notices.h) as boxes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "network/account/account_reply.h"

namespace network_detail {
class AccountExchange;
struct AccountOutcome;
}  // namespace network_detail

// The final state of one sending of an account request.
enum class AccountRequestState { Finished, Error, Aborted, ConnectionTimedOut, TimedOut };

class CenterServerManager : public engine::Component {
  ZR5_TYPE(CenterServerManager, engine::Component, "CenterServerManager")

 public:
  using Completion = std::function<void(const std::string&)>;

  // --- Settings (deployment values; none of the keys is ever logged) ---

  // The account API's request-signing key, 24 characters shared with the account server. Comes from the
  // build setting ZR5_ACCOUNT_SIGN_KEY (empty when unset) and may be replaced at start.
  static std::string AccountSignKey;
  // The 16-character key that ends the GM signature text: the build setting ZR5_GM_SIGN_KEY (empty when
  // unset), replaceable at start.
  static std::string GmSignKey;
  // A login-result JSON text that TestSdkLoginBack hands to the SDK callback in development builds. A
  // developer setting; empty unless set.
  static inline std::string TestLoginReply;
  // The built-in base addresses (https, with certificate checks), replaced by the configuration's
  // sdk_server_link and cdn_server_link.
  static inline std::string DefaultAccountUrl = "https://account.zr5.example/api.php";
  static inline std::string DefaultCdnUrl = "https://account.zr5.example/cdnApi.php";
  // Time to the response head, and for the whole exchange, in seconds of real time.
  static constexpr float kConnectTimeout = 20.0f;
  static constexpr float kRequestTimeout = 60.0f;
  // Sendings of one request at most: the first and five re-sends.
  static constexpr int kMaxSendings = 6;
  // The longest reply body taken; a longer one ends its sending as an Error (and so is re-sent). Default
  // 4 MiB.
  static inline std::int64_t MaxReplyBytes = std::int64_t{4} << 20;
  // The most bytes of one server text a log line shows; the rest is counted, not shown. Default 4 KiB.
  static constexpr std::size_t kMaxLoggedText = 4096;

  // The one component, created on first use on "(csm_callback)" (made and kept across scene loads when
  // missing); its creation runs Init.
  static CenterServerManager* Instance();

  // --- Account state (each field is the script-visible property of its name) ---

  std::string url = DefaultAccountUrl;
  std::string cdnUrl = DefaultCdnUrl;
  std::int32_t AppID = 74;
  std::int32_t ChannelID = 0;
  // The platform user id and login token sent at login; a login reply may replace the token.
  std::string UserID;
  std::string Token;
  std::string TokenId;
  // Mixed into every signature; empty unless the scripts set it.
  std::string Method;
  std::int32_t Pid = 0;
  // The login reply's "time".
  std::string Time;
  std::string AccountName;
  // Held for the scripts; no request sends it.
  std::optional<std::string> AccName;
  // The login reply's arrays as read; none before the first reply that carries them.
  std::optional<std::vector<nlohmann::json>> LastServer;
  std::optional<std::vector<nlohmann::json>> ServerList;
  std::optional<std::vector<nlohmann::json>> RoleInfoList;
  bool ShowAccount = true;
  bool VersionView = true;
  std::string Access_token;
  std::int32_t Channel_id = 0;
  // The chosen game server.
  std::int32_t Sid = 0;
  std::string ServerName;
  // The content version and package address of the last content-version reply.
  std::string Version;
  std::string PackageUrl;
  // The button switches of the button query.
  std::int32_t GuanwangBtnState = 1;
  std::int32_t KefuBtnState = 1;
  std::int32_t BugmsgBtnState = 1;
  // The order reply's values.
  std::string PaySubject;
  std::string NotifyUrl;
  std::string GameSign;
  std::string gameGuid;  // no property
  // The review flag: 0 not under review, above 0 review mode.
  std::int32_t Checking = 0;
  // The installed package's built-in version.
  std::int32_t PackVersion = 0;

  // The login reply's white-list flag. Setting it (any value) also switches the script host's debug log on.
  bool IsWhite() const { return isWhite_; }
  void SetIsWhite(bool value);
  // The login type sent as "logintype"; setting it logs "LoginType: " and the value.
  const std::string& LoginType() const { return loginType_; }
  void SetLoginType(std::string value);

  // --- Computed ---

  // Lower-case hexadecimal MD5 of Pid in decimal, Method and AccountSignKey: the "sign" of every request.
  std::string Sign() const;
  // The Unix time in whole seconds, now.
  static std::int64_t ConvertDateTimeInt();
  // The SDK's device identifier, MAC address text and local IP address (up to its first "%"); empty when
  // the SDK cannot give one. Ip also stores what it gives in `ip`.
  std::string ImeiOrIdfa() const;
  std::string Mac() const;
  std::string Ip();

  // Takes the two base addresses from the configuration when they are not empty; a plain-http one is used
  // as given, with one warning.
  void Init();

  // --- The HTTP request wrapper ---

  // Sends GET base?data. Finished (whatever the HTTP status) hands the body to the completion. Error (a
  // reply longer than MaxReplyBytes too) and TimedOut re-send while fewer than kMaxSendings went out and
  // then hand "ERROR" or "TIMEOUT" to the completion; Aborted and ConnectionTimedOut re-send without
  // calling it. `completion` may be none; one that throws is logged.
  void HttpRequest(std::string base, std::string data, Completion completion, int time);
  // The wrapper with `url` and attempt 0.
  void HttpRequest(std::string data, Completion completion);
  // What a completion does with a reply read by the one reply reader.
  using ReplyHandler = std::function<void(AccountReply& reply)>;
  // The wrapper with the body read by AccountReply::Read as `reading` says where it is received (the HTTP
  // thread, the endpoint's values included); `handle` gets the reply on the main thread, and gets "ERROR" or
  // "TIMEOUT" read the same way. The endpoints' requests go through this form.
  void HttpRequest(std::string base, std::string data, AccountReply::Options reading, ReplyHandler handle,
                   int time);

  // --- Login ---

  // The signed login query of 13 parameters; the reply goes to LoginCallback, then `callback` runs, after
  // every completion ("ERROR" and "TIMEOUT" too).
  void LoginRequest(std::function<void()> callback);
  // A login reply: "ERROR"/"TIMEOUT" show the box "登陆超时"; a reply that is no JSON object, or holds a
  // value that does not read (an "errorCode" that is no integer, a boolean that is neither true nor false,
  // a list entry the configuration refuses), is logged and changes nothing; a non-zero "errorCode" shows
  // its ErrorCodeText; otherwise "data" fills the account state and the configuration's lists.
  void LoginCallback(const std::string& result);
  // The tip of "ERROR_CODE_<n>" for 0 to 20, else ""; a development build adds ", ErrorCode:<n>".
  static std::string ErrorCodeText(std::int32_t error);

  // --- Reports, notices, orders (all signed) ---

  // Steps 5, 6 and 7 are not sent.
  void StepLogRequest(std::int32_t stepFlag);
  void LoginInfoLog(const std::string& nickname, const std::string& roleId);
  // Calls back with the notices' JSON text (data.data), "" for a non-zero errorCode or a reply that reads
  // wrong; nothing for a reply that is not JSON or has no notices.
  void GetNoticeInfo(std::function<void(const std::string&)> callback);
  // Only while the configuration's use_dadian is not 0. A failure while building is logged, nothing sent.
  void ChatMonitor(const std::string& nickName, const std::string& roleId, const std::string& msg,
                   std::int32_t chatChannel);
  // Reports the account's last-played server; the reply is ignored.
  void SetLastServer();
  void CreateRoleInfo(const std::string& name, std::int32_t level, const std::string& roleId,
                      std::int32_t vip);
  // Only while use_dadian is not 0.
  void UpgradeInfo(const std::string& name, const std::string& roleId, std::int32_t level);
  void UpdateRoleInfo(const std::string& name, const std::string& roleId, std::int32_t level,
                      std::int32_t vip, const std::string& newName);
  // The online time: seconds of real time since the start, rounded up.
  void UpdateLogin();
  // Stores the three button switches of the reply's "data".
  void ButtonControll();
  // Stores the order reply's values and calls back with its "cpOrderId"; "" for a non-zero errorCode;
  // nothing when the reply is not JSON, reads wrong or has no "cpOrderId".
  void AddOrderInfo(std::int32_t itemId, const std::string& roleId, std::int32_t roleLevel,
                    std::function<void(const std::string&)> callback);

  // --- The content version (unsigned, to cdnUrl) ---

  // A JSON reply stores "version" and "packageUrl"; a "packversion" above PackVersion shows the
  // "VERSION_ERROR" box, whose OK asks the SDK to update the game and quits, and the callback is not
  // called. Otherwise, and for a failed request or a reply that is not a JSON object,
  // callback(Version, PackageUrl) with the values held so far.
  void GetCdnData(std::string_view curVersion,
                  std::function<void(const std::string&, const std::string&)> callback);

  // --- Encoders ---

  // "\u" and the high and low byte of each UTF-16 unit in lower-case hexadecimal: "Ab" → "\u0041\u0062".
  static std::string StringToUnicode(std::string_view str);
  // Every UTF-8 byte as "%" and two lower-case hexadecimal digits: "a b" → "%61%20%62".
  static std::string UrlEncode(std::string_view str);
  // Lower-case hexadecimal MD5 of "game={logoName}userid={userId}serverno={serverNo}time={time}key=" and
  // GmSignKey. The result is masked in every log line of this client.
  static std::string SignGM(std::string_view userId, std::int32_t serverNo, std::int32_t time);
  // Hands (type, the data-collection JSON) to the SDK: the ten values with Sid and ServerName, in their
  // order, texts as JSON strings (none as null), printable ASCII only.
  void DataCollection(const std::string& type, const std::optional<std::string>& level,
                      const std::optional<std::string>& name, const std::optional<std::string>& roleId,
                      const std::optional<std::string>& partName, const std::optional<std::string>& balance,
                      const std::optional<std::string>& vip, const std::optional<std::string>& createTime,
                      const std::optional<std::string>& levelTime, const std::optional<std::string>& score);
  // Development builds: hands TestLoginReply to the SDK callback's OnLoginSuc as if the platform had
  // reported a login. Release builds: one warning, nothing else.
  void TestSdkLoginBack();

  // --- Logging ---

  // A logged text made safe: the values of the query parameters and JSON members "token", "token_id",
  // "tokenId", "access_token", "sign", "game_sign" and "key" become "***", as do the signing keys and every
  // GM signature made in this process wherever they appear; control characters are removed.
  static std::string MaskSecrets(std::string_view text);
  // A server's text for a log line: MaskSecrets of at most kMaxLoggedText bytes, the rest counted.
  static std::string LoggedText(std::string_view text);

  // Requests whose sendings are in flight.
  std::size_t PendingCount() const { return pending_.size(); }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::string base;
    std::string data;
    // How the body is read where it is received; none for a wrapper whose completion takes the text.
    std::optional<AccountReply::Options> reading;
    ReplyHandler handle;
    int time = 0;
    std::shared_ptr<network_detail::AccountExchange> exchange;  // shared: its type is private to the source
  };
  // The wrapper for a reply read as `reading` says.
  void Request(std::string base, std::string data, std::optional<AccountReply::Options> reading,
               ReplyHandler handle, int time);
  void Complete(Pending& request, network_detail::AccountOutcome& outcome);
  // Logs the query with its label and sends it to `url`.
  void Send(std::string_view label, const std::string& query, std::optional<AccountReply::Options> reading,
            ReplyHandler handle);
  // A handler that runs `handle(manager, reply)` while this component lives.
  template <typename Handle>
  ReplyHandler Guarded(Handle handle);
  void OnLoginReply(AccountReply& reply);
  void OnCdnReply(const AccountReply& reply,
                  const std::function<void(const std::string&, const std::string&)>& callback);
  void OnNoticeReply(const AccountReply& reply, const std::function<void(const std::string&)>& callback);
  void OnButtonReply(const AccountReply& reply);
  void OnOrderReply(const AccountReply& reply, const std::function<void(const std::string&)>& callback);

  bool isWhite_ = true;
  std::string loginType_;
  std::string ip;  // the last value Ip gave
  std::vector<Pending> pending_;
  static inline engine::Handle<CenterServerManager> instance;
};
