#pragma once
// CenterServerManager: the client of the account server. A component on the persistent object
// "(csm_callback)"; it sends HTTP GET requests with signed query texts to the account API and reads their
// JSON replies. Main thread only: completions are delivered by the component's per-frame step.
//
// So far it carries what start-up needs: the ids that identify the application and the channel, the
// built-in package version, the review flag, the content-version query and the last-server report.
//
// Logged query and reply texts never show the values of "token", "token_id" and "access_token".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace network_detail {
class AccountExchange;
}

// The final state of one sending of an account request.
enum class AccountRequestState { Finished, Error, Aborted, ConnectionTimedOut, TimedOut };

class CenterServerManager : public engine::Component {
  ZR5_TYPE(CenterServerManager, engine::Component, "CenterServerManager")

 public:
  using Completion = std::function<void(const std::string&)>;

  // --- Settings (deployment values; none of them is ever logged) ---

  // The account API's request-signing key, 24 characters shared with the account server. Comes from the
  // build setting ZR5_ACCOUNT_SIGN_KEY (empty when unset) and may be replaced at start.
  static std::string AccountSignKey;
  // The built-in base addresses, replaced by the configuration's sdk_server_link and cdn_server_link.
  static inline std::string DefaultAccountUrl = "http://account.zr5.example/api.php";
  static inline std::string DefaultCdnUrl = "http://account.zr5.example/cdnApi.php";
  // Time to the response head, and for the whole exchange, in seconds of real time.
  static constexpr float kConnectTimeout = 20.0f;
  static constexpr float kRequestTimeout = 60.0f;
  // Sendings of one request at most: the first and five re-sends.
  static constexpr int kMaxSendings = 6;

  // The one component, created on first use on "(csm_callback)" (made and kept across scene loads when
  // missing); its creation runs Init.
  static CenterServerManager* Instance();

  // --- Account state ---

  std::string url = DefaultAccountUrl;
  std::string cdnUrl = DefaultCdnUrl;
  std::int32_t AppID = 74;
  std::int32_t ChannelID = 0;
  std::int32_t Channel_id = 0;
  std::int32_t Pid = 0;
  // Mixed into every signature; empty unless the scripts set it.
  std::string Method;
  std::string AccountName;
  std::int32_t Sid = 0;
  // The review flag: 0 not under review, above 0 review mode.
  std::int32_t Checking = 0;
  // The installed package's built-in version.
  std::int32_t PackVersion = 0;
  // The content version and package address of the last content-version reply.
  std::string Version;
  std::string PackageUrl;

  // Takes the two base addresses from the configuration when they are not empty.
  void Init();

  // Lower-case hexadecimal MD5 of Pid in decimal, Method and AccountSignKey.
  std::string Sign() const;
  // The Unix time in whole seconds, now.
  static std::int64_t ConvertDateTimeInt();
  // The SDK's device identifier; empty when the SDK cannot give one.
  std::string ImeiOrIdfa() const;

  // Sends GET base?data. Finished (whatever the HTTP status) hands the body to the completion. Error and
  // TimedOut re-send while fewer than kMaxSendings went out and then hand "ERROR" or "TIMEOUT" to the
  // completion; Aborted and ConnectionTimedOut re-send without calling it. `completion` may be none.
  void HttpRequest(std::string base, std::string data, Completion completion, int time);

  // The content-version query (unsigned). A JSON reply stores "version" and "packageUrl"; a "packversion"
  // above PackVersion shows the "VERSION_ERROR" box, whose OK asks the SDK to update the game and quits,
  // and the callback is not called. Otherwise, and for a failed request or a reply that is not a JSON
  // object, callback(Version, PackageUrl) with the values held so far.
  void GetCdnData(std::string_view curVersion,
                  std::function<void(const std::string&, const std::string&)> callback);
  // Reports the account's last-played server; the reply is ignored.
  void SetLastServer();

  // A logged text with the secret values masked: query parameters "token" and "token_id", JSON members
  // "token" and "access_token".
  static std::string MaskSecrets(std::string_view text);

  // Requests whose sendings are in flight.
  std::size_t PendingCount() const { return pending_.size(); }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::string base;
    std::string data;
    Completion completion;
    int time = 0;
    std::shared_ptr<network_detail::AccountExchange> exchange;  // shared: its type is private to the source
  };
  void Complete(Pending& request, AccountRequestState state, const std::string& body,
                const std::string& error);
  void OnCdnReply(const std::string& result,
                  const std::function<void(const std::string&, const std::string&)>& callback);
  static void DebugLog(std::string_view text);

  std::vector<Pending> pending_;
  static inline engine::Handle<CenterServerManager> instance;
};
