#include "engine/net/http.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Body bytes buffered ahead of the reader before the transfer pauses.
constexpr std::size_t kMaxPending = 256 * 1024;
// libcurl's receive buffer: a fast body comes in a few large reads of the socket, not in many of
// libcurl's default 16 KiB, each with its acknowledgement.
constexpr long kReceiveBuffer = 128 * 1024;

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (EqualsIgnoreAsciiCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

std::int64_t ParseContentLength(const HttpHeaders& headers) {
  auto value = FindHeader(headers, "Content-Length");
  if (!value || value->empty()) return -1;
  std::int64_t length = -1;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (ec != std::errc() || end != value->data() + value->size() || length < 0) return -1;
  return length;
}

struct SettingsStore {
  std::mutex mutex;
  HttpSettings settings;
};

SettingsStore& Store() {
  static SettingsStore store;
  return store;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Wakes the HTTP thread when it runs, so started exchanges that wait for a connection try again.
void WakeHttpThread();

// Connections open per server, shared by every request of the process.
class ConnectionSlots {
 public:
  static ConnectionSlots& Get() {
    static ConnectionSlots slots;
    return slots;
  }

  // Waits for a free connection to `server`; false when `aborted` became true first.
  bool Acquire(const std::string& server, const std::atomic<bool>& aborted) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (aborted) return false;
      int limit = std::max(1, Http::Settings().maxConnectionsPerServer);
      if (open_[server] < limit) {
        ++open_[server];
        return true;
      }
      released_.wait_for(lock, std::chrono::milliseconds(100));
    }
  }

  // A free connection to `server` when there is one at once; for the HTTP thread, which never waits.
  bool TryAcquire(const std::string& server) {
    std::lock_guard lock(mutex_);
    if (open_[server] >= std::max(1, Http::Settings().maxConnectionsPerServer)) return false;
    ++open_[server];
    return true;
  }

  void Release(const std::string& server) {
    {
      std::lock_guard lock(mutex_);
      auto it = open_.find(server);
      if (it != open_.end() && --it->second <= 0) open_.erase(it);
      released_.notify_all();
    }
    WakeHttpThread();
  }

  void Wake() {
    {
      std::lock_guard lock(mutex_);
      released_.notify_all();
    }
    WakeHttpThread();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, int> open_;
};

// Scheme, host and port of a URL: the unit of the connection limit.
std::string ServerKey(const std::string& url) {
  CURLU* parsed = curl_url();
  std::string key = url;
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed, CURLUPART_HOST, &host, 0);
    curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    key = fmt::format("{}://{}:{}", scheme ? scheme : "", host ? host : "", port ? port : "");
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parsed);
  return key;
}

HttpErrorKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpErrorKind::NameResolutionFailure;
    case CURLE_COULDNT_CONNECT:
      return HttpErrorKind::ConnectFailure;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpErrorKind::TrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
      return HttpErrorKind::SecureChannelFailure;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpErrorKind::Timeout;
    case CURLE_SEND_ERROR:
      return HttpErrorKind::SendFailure;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpErrorKind::ReceiveFailure;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpErrorKind::UnsupportedProtocol;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpErrorKind::LengthLimitExceeded;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpErrorKind::RequestCanceled;
    default:
      return HttpErrorKind::UnknownError;
  }
}

// Statuses that libcurl follows when the response names a Location.
bool IsFollowedRedirect(long status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

const char* HttpErrorKindName(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::NameResolutionFailure:
      return "NameResolutionFailure";
    case HttpErrorKind::ConnectFailure:
      return "ConnectFailure";
    case HttpErrorKind::TrustFailure:
      return "TrustFailure";
    case HttpErrorKind::SecureChannelFailure:
      return "SecureChannelFailure";
    case HttpErrorKind::Timeout:
      return "Timeout";
    case HttpErrorKind::SendFailure:
      return "SendFailure";
    case HttpErrorKind::ReceiveFailure:
      return "ReceiveFailure";
    case HttpErrorKind::ProtocolError:
      return "ProtocolError";
    case HttpErrorKind::UnsupportedProtocol:
      return "UnsupportedProtocol";
    case HttpErrorKind::LengthLimitExceeded:
      return "LengthLimitExceeded";
    case HttpErrorKind::RequestCanceled:
      return "RequestCanceled";
    case HttpErrorKind::UnknownError:
      return "UnknownError";
  }
  return "UnknownError";
}

std::string_view HttpReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Request Entity Too Large";
    case 414:
      return "Request-URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Requested Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 426:
      return "Upgrade Required";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return {};
  }
}

std::string HttpStatusName(int status) {
  std::string_view phrase = HttpReasonPhrase(status);
  if (phrase.empty()) return std::to_string(status);
  std::string name;
  for (char c : phrase) {
    if (c != ' ' && c != '-') name += c;
  }
  return name;
}

HttpSettings Http::Settings() {
  std::lock_guard lock(Store().mutex);
  return Store().settings;
}

void Http::SetSettings(const HttpSettings& settings) {
  {
    std::lock_guard lock(Store().mutex);
    Store().settings = settings;
  }
  ConnectionSlots::Get().Wake();
}

void Http::ResetSettings() {
  SetSettings(HttpSettings{});
}

void Http::RaiseConnectionLimit(int connections) {
  {
    std::lock_guard lock(Store().mutex);
    auto& limit = Store().settings.maxConnectionsPerServer;
    limit = std::max(limit, connections);
  }
  ConnectionSlots::Get().Wake();
}

// The state of one exchange, shared by the request (which may abort it from any thread) and the
// response (which drives it from the reading thread).
struct HttpTransfer {
  explicit HttpTransfer(std::string u) : url(std::move(u)) {}
  ~HttpTransfer() { Finish(); }

  // ---- request ----
  std::string url;
  std::string method = "GET";
  HttpHeaders requestHeaders;
  std::string proxy;
  std::int64_t maxBody = -1;  // -1: from the settings at send time
  bool errorStatusIsResponse = false;
  bool sent = false;

  // ---- started on the HTTP thread ----
  bool started = false;       // run by the HTTP thread, through `handlers`
  bool handlerEnded = false;  // a handler returned false or threw
  bool refused = false;       // the status was 400 or more
  HttpHandlers handlers;

  // ---- curl ----
  HttpSettings settings;
  std::mutex handleMutex;  // guards easy/multi against Abort's wake-up while they are torn down
  CURL* easy = nullptr;
  CURLM* multi = nullptr;  // owned, or for a started exchange the HTTP thread's
  bool ownsMulti = true;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string serverKey;
  bool holdsSlot = false;
  std::atomic<bool> aborted{false};

  // ---- response ----
  long status = 0;
  HttpHeaders headers;
  bool headersDone = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  bool overLimit = false;
  bool lengthTooLong = false;  // the announced length was over the cap
  bool endedEarly = false;
  bool paused = false;
  std::vector<std::uint8_t> pending;
  std::size_t readPos = 0;
  std::size_t lent = 0;  // bytes from readPos on that ReadSome handed out, consumed by the next read
  std::uint8_t* target = nullptr;  // the buffer of a read in progress
  std::size_t targetSize = 0;
  std::size_t targetFilled = 0;
  std::int64_t received = 0;

  std::size_t Available() const { return pending.size() - readPos; }
  void ConsumeLent() {
    readPos += std::exchange(lent, 0);
    if (readPos == pending.size()) {
      pending.clear();
      readPos = 0;
    }
  }

  HttpError MakeError() const {
    if (aborted) return HttpError(HttpErrorKind::RequestCanceled, "The request was aborted");
    if (overLimit) {
      return HttpError(HttpErrorKind::LengthLimitExceeded,
                       fmt::format("The response is longer than the limit of {} bytes", maxBody));
    }
    std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    return HttpError(KindOf(result), fmt::format("{} ({})", detail, url));
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    size_t total = size * count;
    std::string_view line(data, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new response begins (after an interim one or a redirect).
      t->headers.clear();
      return total;
    }
    if (line.empty()) {
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      if (code >= 100 && code < 200) return total;
      if (IsFollowedRedirect(code) && FindHeader(t->headers, "Location")) return total;
      t->status = code;
      t->headersDone = true;
      std::int64_t length = ParseContentLength(t->headers);
      if ((code < 400 || t->errorStatusIsResponse) && length > t->maxBody) {
        t->overLimit = t->lengthTooLong = true;
        return 0;  // the length is refused before any body byte is taken
      }
      if (t->started) {
        // A started exchange ends at a refused status; a caller that reads on its own gets the head.
        if (code >= 400 && !t->errorStatusIsResponse) {
          t->refused = true;
          return 0;
        }
        const HttpHead head{static_cast<int>(code), t->headers, length};
        if (t->handlers.onHead && !t->CallHandler([&] { return t->handlers.onHead(head); })) return 0;
      }
      return total;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return total;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t->headers.emplace_back(std::string(name), std::string(value));
    return total;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const size_t total = size * count;
    if (t->received + static_cast<std::int64_t>(total) > t->maxBody) {
      t->overLimit = true;
      return 0;
    }
    if (t->started) {
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), total);
      if (t->handlers.onBody && !t->CallHandler([&] { return t->handlers.onBody(bytes); })) return 0;
      t->received += static_cast<std::int64_t>(total);
      return total;
    }
    // Straight into the buffer of a read in progress; only the rest is kept for the next read.
    size_t direct = 0;
    if (t->target && t->targetFilled < t->targetSize) {
      direct = std::min(total, t->targetSize - t->targetFilled);
      std::memcpy(t->target + t->targetFilled, data, direct);
      t->targetFilled += direct;
    }
    if (direct == 0 && t->Available() > 0 && t->Available() + total > kMaxPending) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // libcurl offers the same bytes again after the pause
    }
    if (direct < total) {
      if (t->readPos > 0) {
        t->pending.erase(t->pending.begin(), t->pending.begin() + static_cast<std::ptrdiff_t>(t->readPos));
        t->readPos = 0;
      }
      // As bytes of the vector's own type, so the append is one block copy, not a loop over converted chars.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
      t->pending.insert(t->pending.end(), bytes + direct, bytes + total);
    }
    t->received += static_cast<std::int64_t>(total);
    return total;
  }

  static CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    if (t->settings.extraCaFile.empty()) return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    BIO* bio = BIO_new_file(t->settings.extraCaFile.c_str(), "r");
    if (!bio) return CURLE_SSL_CACERT_BADFILE;
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      if (X509_STORE_add_cert(store, cert) == 1) ++added;
      X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error();  // the end of the PEM file leaves an error on the queue
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
  }

  // A handler's answer; false, logged, when it throws: no exception may cross libcurl.
  template <typename Call>
  bool CallHandler(Call call) {
    try {
      if (call()) return true;
    } catch (const std::exception& e) {
      Log::Exception("HTTP handler of {}: {}", url, e.what());
    } catch (...) {
      Log::Exception("HTTP handler of {}: unknown exception", url);
    }
    handlerEnded = true;
    return false;
  }

  // What the request was sent with, taken when it is sent.
  void Prepare() {
    GlobalInit();
    settings = Http::Settings();
    if (maxBody < 0) maxBody = settings.maxBodyBytes;
    serverKey = ServerKey(url);
  }

  // Sets up the handles of a request read by its caller; throws HttpError when that fails.
  void Begin() {
    Prepare();
    if (!ConnectionSlots::Get().Acquire(serverKey, aborted)) throw MakeError();
    holdsSlot = true;

    CURL* e = curl_easy_init();
    CURLM* m = curl_multi_init();
    if (!e || !m) {
      if (e) curl_easy_cleanup(e);
      if (m) curl_multi_cleanup(m);
      throw HttpError(HttpErrorKind::UnknownError, "Cannot create an HTTP transfer");
    }
    {
      std::lock_guard lock(handleMutex);
      easy = e;
      multi = m;
    }
    Configure(e);
    if (curl_multi_add_handle(m, e) != CURLM_OK) {
      throw HttpError(HttpErrorKind::UnknownError, "Cannot start an HTTP transfer");
    }
  }

  // HTTP thread: joins a started exchange, which holds its connection slot, to the thread's multi handle.
  // False when that fails.
  bool Attach(CURLM* shared) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    {
      std::lock_guard lock(handleMutex);
      easy = e;
      multi = shared;
      ownsMulti = false;
    }
    Configure(e);
    return curl_multi_add_handle(shared, e) == CURLM_OK;
  }

  // The end of a started exchange, from what libcurl and the handlers reported.
  std::optional<HttpError> Outcome() const {
    if (aborted || handlerEnded) return HttpError(HttpErrorKind::RequestCanceled, "The request was aborted");
    if (refused) {
      return HttpError(HttpErrorKind::ProtocolError,
                       fmt::format("The server answered {} {} ({})", status,
                                   HttpReasonPhrase(static_cast<int>(status)), url),
                       static_cast<int>(status), headers);
    }
    if (overLimit) return MakeError();
    if (result == CURLE_OK) {
      if (!headersDone) return HttpError(HttpErrorKind::ReceiveFailure, "The server sent no response head");
      return std::nullopt;
    }
    if (result == CURLE_PARTIAL_FILE) {
      return HttpError(HttpErrorKind::ReceiveFailure,
                       fmt::format("The connection closed after {} of {} bytes ({})", received,
                                   ParseContentLength(headers), url));
    }
    return MakeError();
  }

  // HTTP thread: ends a started exchange and reports it, once. The handlers go with it, and with them
  // whatever they hold.
  void Complete(std::optional<HttpError> outcome) {
    Finish();
    HttpHandlers done = std::exchange(handlers, HttpHandlers{});
    if (!done.onDone) return;
    try {
      done.onDone(outcome);
    } catch (const std::exception& e) {
      Log::Exception("HTTP handler of {}: {}", url, e.what());
    } catch (...) {
      Log::Exception("HTTP handler of {}: unknown exception", url);
    }
  }

  // The options every request is sent with.
  void Configure(CURL* e) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &HttpTransfer::OnSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedTime.count()));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    if (method == "HEAD") curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    if (!proxy.empty()) curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    for (const auto& [name, value] : requestHeaders) {
      headerList = curl_slist_append(headerList, fmt::format("{}: {}", name, value).c_str());
    }
    if (headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList);
  }

  // One round of work: lets libcurl move data, then waits for the socket (or a wake-up) when nothing
  // came of it.
  template <typename Ready>
  void Drive(Ready ready) {
    while (!ready() && !done) {
      if (aborted) throw MakeError();
      int running = 0;
      CURLMcode mc = curl_multi_perform(multi, &running);
      if (mc != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
        throw HttpError(HttpErrorKind::UnknownError, curl_multi_strerror(mc));
      }
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
          done = true;
          result = msg->data.result;
        }
      }
      if (ready() || done) break;
      if (aborted) throw MakeError();
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    if (aborted) throw MakeError();
  }

  void Unpause() {
    if (paused && easy) {
      paused = false;
      curl_easy_pause(easy, CURLPAUSE_CONT);
    }
  }

  void Abort() {
    aborted = true;
    {
      std::lock_guard lock(handleMutex);
      if (multi) curl_multi_wakeup(multi);
    }
    ConnectionSlots::Get().Wake();  // wakes the HTTP thread too
  }

  // Releases the handles and the connection slot; idempotent.
  void Finish() {
    CURL* e = nullptr;
    CURLM* m = nullptr;
    {
      std::lock_guard lock(handleMutex);
      std::swap(e, easy);
      std::swap(m, multi);
    }
    if (m && e) curl_multi_remove_handle(m, e);
    if (e) curl_easy_cleanup(e);
    if (m && ownsMulti) curl_multi_cleanup(m);
    if (headerList) {
      curl_slist_free_all(headerList);
      headerList = nullptr;
    }
    if (holdsSlot) {
      holdsSlot = false;
      ConnectionSlots::Get().Release(serverKey);
    }
    done = true;
    pending.clear();
    readPos = 0;
  }
};

namespace {

// The HTTP thread: every started exchange runs here, on one multi handle, beside every other; short tasks
// (Http::RunOnHttpThread) run between its rounds. It starts with the first exchange or task and ends after
// a minute without any; the next one starts it again.
class HttpThread {
 public:
  static HttpThread& Get() {
    static HttpThread thread;
    return thread;
  }

  // The running thread's object, for wake-ups that must not make one.
  static std::atomic<HttpThread*>& Current() {
    static std::atomic<HttpThread*> current{nullptr};
    return current;
  }

  ~HttpThread() {
    Current() = nullptr;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    // Exchanges still open when the process ends go without their handlers.
    for (auto& transfer : active_) transfer->Finish();
    if (CURLM* multi = multi_.load()) curl_multi_cleanup(multi);
  }

  HttpThread(const HttpThread&) = delete;
  HttpThread& operator=(const HttpThread&) = delete;

  // Any thread.
  void Start(std::shared_ptr<HttpTransfer> transfer) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
    RunLocked();
  }

  // Any thread.
  void Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    RunLocked();
  }

  // Any thread: the next round starts at once. Before the thread has made its multi handle there is no
  // wait to end: its first round looks at the queues again once the handle is there.
  void Wake() {
    if (CURLM* multi = multi_.load()) curl_multi_wakeup(multi);
  }

  // Any thread but this one: ends every started exchange (each reports RequestCanceled), runs the tasks
  // posted so far, and waits until the thread has ended. The next exchange or task starts it again.
  void Stop() {
    std::thread ending;
    {
      std::lock_guard lock(mutex_);
      ++ending_;
      ending = std::move(thread_);
    }
    Wake();
    if (ending.joinable()) ending.join();
    std::lock_guard lock(mutex_);
    --ending_;
  }

 private:
  static constexpr std::chrono::seconds kIdleTimeout{60};

  HttpThread() {
    // Made before this object, so they outlive it and the loop can use them to its end.
    ConnectionSlots::Get();
    Http::Settings();
    Current() = this;
  }

  // The thread's first round: libcurl's global set-up (the TLS library's with it, a millisecond or so) and
  // the multi handle are made here rather than by the thread that posted the first task, and after the
  // tasks posted so far, which are local reads that need neither.
  void MakeMulti() {
    GlobalInit();
    CURLM* multi = curl_multi_init();
    if (!multi) throw std::bad_alloc();
    multi_.store(multi);
  }

  void RunLocked() {
    if (running_) {
      Wake();
      return;
    }
    // A thread that ended for idleness did so under the lock and only returns now.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
  }

  static void RunTask(const std::function<void()>& task) {
    try {
      task();
    } catch (const std::exception& e) {
      Log::Exception("HTTP thread task: {}", e.what());
    } catch (...) {
      Log::Exception("HTTP thread task: unknown exception");
    }
  }

  void AbortAll() {
    for (auto& transfer : waiting_) transfer->aborted = true;
    for (auto& transfer : active_) transfer->aborted = true;
  }

  // Exchanges aborted since the last round end now, attached or not.
  void EndAborted() {
    auto end = [](std::vector<std::shared_ptr<HttpTransfer>>& list) {
      for (auto it = list.begin(); it != list.end();) {
        if (!(*it)->aborted) {
          ++it;
          continue;
        }
        std::shared_ptr<HttpTransfer> transfer = std::move(*it);
        it = list.erase(it);
        transfer->Complete(transfer->Outcome());
      }
    };
    end(waiting_);
    end(active_);
  }

  // Exchanges waiting for a connection take the free ones, in the order they were started.
  void AttachWaiting() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (!ConnectionSlots::Get().TryAcquire((*it)->serverKey)) {
        ++it;
        continue;
      }
      std::shared_ptr<HttpTransfer> transfer = std::move(*it);
      it = waiting_.erase(it);
      transfer->holdsSlot = true;
      if (!transfer->Attach(multi_)) {
        transfer->Complete(HttpError(HttpErrorKind::UnknownError, "Cannot start an HTTP transfer"));
        continue;
      }
      active_.push_back(std::move(transfer));
    }
  }

  void CompleteFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message goes with the handle: take what it says first.
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      auto it = std::find_if(active_.begin(), active_.end(),
                             [&](const std::shared_ptr<HttpTransfer>& t) { return t->easy == easy; });
      if (it == active_.end()) continue;
      std::shared_ptr<HttpTransfer> transfer = std::move(*it);
      active_.erase(it);
      transfer->result = result;
      transfer->Complete(transfer->Outcome());
    }
  }

  void Loop() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point idleSince = Clock::now();
    for (;;) {
      std::vector<std::shared_ptr<HttpTransfer>> incoming;
      std::deque<std::function<void()>> tasks;
      bool ending = false;
      {
        std::lock_guard lock(mutex_);
        incoming.swap(incoming_);
        tasks.swap(tasks_);
        ending = ending_ > 0;
        const bool idle = incoming.empty() && tasks.empty() && waiting_.empty() && active_.empty();
        if (stopping_ || (idle && (ending || Clock::now() - idleSince >= kIdleTimeout))) {
          running_ = false;
          return;
        }
        if (!idle) idleSince = Clock::now();
      }
      for (const auto& task : tasks) RunTask(task);
      for (auto& transfer : incoming) waiting_.push_back(std::move(transfer));
      if (ending) AbortAll();
      EndAborted();
      if (ending) continue;  // what the ended exchanges' handlers started, then the end
      if (!multi_.load()) {
        MakeMulti();
        continue;  // what was handed over while no wake-up could reach the thread
      }
      AttachWaiting();
      int running = 0;
      curl_multi_perform(multi_, &running);
      CompleteFinished();
      // libcurl shortens the wait to its own next time-out; a wake-up ends it at once.
      int waitMs = 1000;
      if (waiting_.empty() && active_.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(kIdleTimeout - (Clock::now() - idleSince));
        waitMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, 60000));
      }
      curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
    }
  }

  std::mutex mutex_;  // guards what other threads hand over, and the thread's start and end
  std::vector<std::shared_ptr<HttpTransfer>> incoming_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
  bool stopping_ = false;  // the process ends
  int ending_ = 0;         // Stop() calls waiting for the thread to end
  std::thread thread_;
  std::atomic<CURLM*> multi_{nullptr};  // made by the thread's first round, then kept
  // The HTTP thread's own.
  std::vector<std::shared_ptr<HttpTransfer>> waiting_;  // for a connection under the per-server limit
  std::vector<std::shared_ptr<HttpTransfer>> active_;
};

void WakeHttpThread() {
  if (HttpThread* thread = HttpThread::Current().load()) thread->Wake();
}

}  // namespace

void Http::RunOnHttpThread(std::function<void()> task) {
  HttpThread::Get().Post(std::move(task));
}

void Http::StopThread() {
  if (HttpThread* thread = HttpThread::Current().load()) thread->Stop();
}

HttpRequest::HttpRequest(std::string url) : transfer_(std::make_shared<HttpTransfer>(std::move(url))) {}

HttpRequest::~HttpRequest() = default;

const std::string& HttpRequest::Url() const {
  return transfer_->url;
}

void HttpRequest::SetMethod(std::string_view method) {
  if (method != "GET" && method != "HEAD") {
    throw NotSupportedError(fmt::format("HTTP method {} is not supported", method));
  }
  transfer_->method = std::string(method);
}

const std::string& HttpRequest::Method() const {
  return transfer_->method;
}

void HttpRequest::SetHeader(std::string_view name, std::string_view value) {
  // Header text goes to the wire as it stands: line breaks would start headers of the caller's choosing.
  if (name.empty() || name.find_first_of("\r\n:") != std::string_view::npos ||
      value.find_first_of("\r\n") != std::string_view::npos) {
    throw ArgumentError("HTTP header names and values may not contain line breaks");
  }
  auto& headers = transfer_->requestHeaders;
  std::erase_if(headers, [&](const auto& header) { return EqualsIgnoreAsciiCase(header.first, name); });
  headers.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
  return FindHeader(transfer_->requestHeaders, name);
}

void HttpRequest::SetRangeFrom(std::int64_t offset) {
  SetHeader("Range", fmt::format("bytes={}-", offset));
}

void HttpRequest::SetRange(std::int64_t first, std::int64_t last) {
  SetHeader("Range", fmt::format("bytes={}-{}", first, last));
}

void HttpRequest::SetProxy(std::string proxy) {
  transfer_->proxy = std::move(proxy);
}

const std::string& HttpRequest::Proxy() const {
  return transfer_->proxy;
}

void HttpRequest::SetMaxBodyBytes(std::int64_t bytes) {
  transfer_->maxBody = std::max<std::int64_t>(0, bytes);
}

void HttpRequest::SetErrorStatusIsResponse(bool on) {
  transfer_->errorStatusIsResponse = on;
}

std::int64_t HttpRequest::MaxBodyBytes() const {
  return transfer_->maxBody >= 0 ? transfer_->maxBody : Http::Settings().maxBodyBytes;
}

std::unique_ptr<HttpResponse> HttpRequest::GetResponse() {
  HttpTransfer& t = *transfer_;
  if (t.sent) throw HttpError(HttpErrorKind::UnknownError, "The request has been sent already");
  t.sent = true;
  try {
    t.Begin();
    t.Drive([&] { return t.headersDone; });
    // Once the head is in, a later failure belongs to the body: Read reports it after the bytes that came.
    if (t.lengthTooLong || (!t.headersDone && t.done && t.result != CURLE_OK)) throw t.MakeError();
    if (!t.headersDone) throw HttpError(HttpErrorKind::ReceiveFailure, "The server sent no response head");
  } catch (...) {
    t.Finish();
    throw;
  }
  if (t.status >= 400 && !t.errorStatusIsResponse) {
    int status = static_cast<int>(t.status);
    HttpHeaders headers = t.headers;
    t.Finish();
    throw HttpError(HttpErrorKind::ProtocolError,
                    fmt::format("The server answered {} {} ({})", status, HttpReasonPhrase(status), t.url),
                    status, std::move(headers));
  }
  return std::unique_ptr<HttpResponse>(new HttpResponse(transfer_));
}

void HttpRequest::Start(HttpHandlers handlers) {
  HttpTransfer& t = *transfer_;
  if (t.sent) throw HttpError(HttpErrorKind::UnknownError, "The request has been sent already");
  t.sent = true;
  t.started = true;
  t.handlers = std::move(handlers);
  t.Prepare();
  HttpThread::Get().Start(transfer_);
}

void HttpRequest::Abort() {
  transfer_->Abort();
}

HttpResponse::HttpResponse(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}

HttpResponse::~HttpResponse() {
  Close();
}

int HttpResponse::StatusCode() const {
  return static_cast<int>(transfer_->status);
}

const HttpHeaders& HttpResponse::Headers() const {
  return transfer_->headers;
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  return FindHeader(transfer_->headers, name);
}

std::int64_t HttpResponse::ContentLength() const {
  return ParseContentLength(transfer_->headers);
}

std::string HttpResponse::EffectiveUrl() const {
  std::lock_guard lock(transfer_->handleMutex);
  char* url = nullptr;
  if (transfer_->easy && curl_easy_getinfo(transfer_->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK &&
      url) {
    return url;
  }
  return transfer_->url;
}

std::size_t HttpResponse::Read(std::span<std::uint8_t> buffer) {
  HttpTransfer& t = *transfer_;
  if (buffer.empty()) return 0;
  if (t.aborted) throw t.MakeError();
  t.ConsumeLent();
  for (;;) {
    if (t.Available() > 0) {
      std::size_t n = std::min(buffer.size(), t.Available());
      std::memcpy(buffer.data(), t.pending.data() + t.readPos, n);
      t.readPos += n;
      if (t.readPos == t.pending.size()) {
        t.pending.clear();
        t.readPos = 0;
      }
      if (t.Available() < kMaxPending / 2) t.Unpause();
      return n;
    }
    if (t.paused) {
      t.Unpause();
      continue;
    }
    if (t.done) {
      if (t.result == CURLE_OK || !t.easy) return 0;
      if (t.result == CURLE_PARTIAL_FILE) {
        t.endedEarly = true;
        return 0;
      }
      throw t.MakeError();
    }
    t.target = buffer.data();
    t.targetSize = buffer.size();
    t.targetFilled = 0;
    try {
      t.Drive([&] { return t.targetFilled > 0 || t.Available() > 0 || t.paused; });
    } catch (...) {
      t.target = nullptr;
      throw;
    }
    t.target = nullptr;
    if (t.targetFilled > 0) return t.targetFilled;
  }
}

std::span<const std::uint8_t> HttpResponse::ReadSome(std::size_t most) {
  HttpTransfer& t = *transfer_;
  if (most == 0) return {};
  if (t.aborted) throw t.MakeError();
  t.ConsumeLent();
  for (;;) {
    if (t.Available() > 0) {
      // Before the view is taken: resuming may append to the buffer at once.
      if (t.Available() < kMaxPending / 2) t.Unpause();
      t.lent = std::min(most, t.Available());
      return {t.pending.data() + t.readPos, t.lent};
    }
    if (t.paused) {
      t.Unpause();
      continue;
    }
    if (t.done) {
      if (t.result == CURLE_OK || !t.easy) return {};
      if (t.result == CURLE_PARTIAL_FILE) {
        t.endedEarly = true;
        return {};
      }
      throw t.MakeError();
    }
    t.Drive([&] { return t.Available() > 0 || t.paused; });
  }
}

bool HttpResponse::EndedEarly() const {
  return transfer_->endedEarly;
}

void HttpResponse::Close() {
  transfer_->Finish();
}

namespace {

// Settings a run changed go with the run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&Http::ResetSettings), true);
// No exchange of the run outlives it: their handlers hold the run's objects.
[[maybe_unused]] const bool kStopRegistered = (Engine::AddStopListener(&Http::StopThread), true);

}  // namespace

}  // namespace engine
