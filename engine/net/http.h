#pragma once
// HTTP on libcurl: one request, its response head, and the body read as a stream into the caller's buffer.
//
// Every request verifies the server certificate and host name against the system's CA store with TLS 1.2
// or later, speaks only http and https (redirects included), and carries connect and total time-outs, a
// low-speed limit and a cap on the body it accepts, so neither a hostile nor a silent server can hang or
// flood a caller. There is no switch that turns certificate checks off.
//
//   auto request = std::make_shared<engine::HttpRequest>("https://host/file");
//   request->SetRangeFrom(1024);
//   auto response = request->GetResponse();        // throws engine::HttpError
//   std::vector<std::uint8_t> buffer(2048);
//   while (std::size_t n = response->Read(buffer)) { ... }
//
// A request is either read by its caller's thread (GetResponse, Read), or started (Start) on the HTTP
// thread: the one thread of the process that multiplexes every started exchange over one libcurl multi
// handle, so no exchange needs a thread of its own and none waits behind another's.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/error.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpErrorKind {
  NameResolutionFailure,
  ConnectFailure,
  TrustFailure,          // the certificate or host name did not verify
  SecureChannelFailure,  // the TLS handshake failed otherwise
  Timeout,               // connect, total or low-speed time-out
  SendFailure,
  ReceiveFailure,
  ProtocolError,        // the server answered with a status of 400 or more
  UnsupportedProtocol,  // a scheme other than http and https, also through a redirect
  LengthLimitExceeded,  // the body is longer than the request's cap
  RequestCanceled,      // Abort()
  UnknownError,
};

const char* HttpErrorKindName(HttpErrorKind kind);

// A failed exchange. A protocol error keeps the status and the headers of the response that came with it.
class HttpError : public Error {
 public:
  HttpError(HttpErrorKind kind, const std::string& message, std::optional<int> status = std::nullopt,
            HttpHeaders headers = {})
      : Error(message), kind_(kind), status_(status), headers_(std::move(headers)) {}

  HttpErrorKind Kind() const { return kind_; }
  // The HTTP status of the response that came with the error, when one came.
  std::optional<int> StatusCode() const { return status_; }
  const HttpHeaders& Headers() const { return headers_; }

 private:
  HttpErrorKind kind_;
  std::optional<int> status_;
  HttpHeaders headers_;
};

// Process-wide settings, read when a request is sent.
struct HttpSettings {
  // Time to establish the connection (TLS included). Default 15 s.
  std::chrono::milliseconds connectTimeout{15000};
  // Time for the whole exchange, body included. Default 30 min.
  std::chrono::milliseconds totalTimeout{30 * 60 * 1000};
  // A transfer that stays below this rate for `lowSpeedTime` fails with a time-out. Defaults: 1 byte/s
  // for 30 s; the time has whole-second resolution.
  long lowSpeedBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{30};
  // The most body bytes a streamed response may deliver. Default 8 GiB.
  std::int64_t maxBodyBytes = std::int64_t{8} << 30;
  // The most body bytes a caller that collects the body in memory accepts. Default 256 MiB.
  std::int64_t maxInMemoryBytes = std::int64_t{256} << 20;
  // Connections open at once to one server (scheme, host and port); further requests wait. Default 2.
  int maxConnectionsPerServer = 2;
  // Redirects followed at most (http and https only). Default 10.
  long maxRedirects = 10;
  // A PEM file of certificates trusted in addition to the system store (a test CA, say). It only adds
  // trust; verification stays on. Default none.
  std::string extraCaFile;
};

class Http {
 public:
  static HttpSettings Settings();
  static void SetSettings(const HttpSettings& settings);
  static void ResetSettings();
  // Raises the per-server connection limit to at least `connections`, for the whole process.
  static void RaiseConnectionLimit(int connections);
  // Runs `task` on the HTTP thread between transfers, in the order posted: for short work that belongs
  // with a transfer and must not wait behind the work-item pool (a simple web request reading a local
  // file). A task that throws is logged. The thread ends after a minute without work and is made again.
  static void RunOnHttpThread(std::function<void()> task);
  // Ends every started exchange (each reports RequestCanceled), runs the tasks posted so far and waits
  // for the HTTP thread to end; Engine::Reset does this first. The next exchange or task starts it again.
  static void StopThread();
};

// The head of the final response of a started exchange.
struct HttpHead {
  int status = 0;
  const HttpHeaders& headers;
  // The Content-Length, -1 when the response has none.
  std::int64_t contentLength = -1;
};

// The events of a started exchange (HttpRequest::Start), in order: onHead at most once, onBody for each
// piece of the body, onDone exactly once, last. They run on the HTTP thread, beside every other started
// exchange: keep them short and never block in them. An exception thrown by onHead or onBody ends the
// exchange (logged, then onDone with RequestCanceled); one thrown by onDone is logged.
struct HttpHandlers {
  // The head, for a status below 400 (any status with SetErrorStatusIsResponse) whose length is within the
  // body cap. False ends the exchange, and
  // onDone then reports RequestCanceled. Optional.
  std::function<bool(const HttpHead& head)> onHead;
  // A piece of the body. False ends the exchange (RequestCanceled). Optional: without it the body is
  // dropped.
  std::function<bool(std::span<const std::uint8_t> bytes)> onBody;
  // None once the whole body came; otherwise the HttpError that GetResponse or Read would have thrown
  // (ProtocolError with status and headers for a status of 400 or more, LengthLimitExceeded over the cap,
  // RequestCanceled after Abort), and ReceiveFailure for a body cut short of its announced length.
  std::function<void(const std::optional<HttpError>& error)> onDone;
};

// The reason phrase of a status ("Partial Content"), empty for an unknown one.
std::string_view HttpReasonPhrase(int status);
// The status as a name ("PartialContent", "NotFound"); its decimal text when the status is unknown.
std::string HttpStatusName(int status);

class HttpResponse;
struct HttpTransfer;

// One HTTP exchange. Share it (std::shared_ptr) with any thread that may abort it.
class HttpRequest {
 public:
  explicit HttpRequest(std::string url);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& Url() const;
  // "GET" (the default) or "HEAD"; any other method throws NotSupportedError.
  void SetMethod(std::string_view method);
  const std::string& Method() const;
  // Sets a request header, replacing one of the same name (names compare without letter case).
  void SetHeader(std::string_view name, std::string_view value);
  std::optional<std::string> Header(std::string_view name) const;
  // Asks for the bytes from `offset` to the end: "Range: bytes=<offset>-".
  void SetRangeFrom(std::int64_t offset);
  // Asks for the bytes from `first` to `last`, both included: "Range: bytes=<first>-<last>".
  void SetRange(std::int64_t first, std::int64_t last);
  // Sends the request through this proxy ("http://host:port"); empty means the system's default.
  void SetProxy(std::string proxy);
  const std::string& Proxy() const;
  // The most body bytes the response may deliver; default HttpSettings::maxBodyBytes.
  void SetMaxBodyBytes(std::int64_t bytes);
  std::int64_t MaxBodyBytes() const;
  // True: a status of 400 or more is a response like any other, whose body is read within the body cap,
  // instead of a ProtocolError (for GetResponse and Start alike). Default false.
  void SetErrorStatusIsResponse(bool on);

  // Sends the request (once) and waits for the head of the final response, following redirects.
  // Throws HttpError for a failed exchange, for a status of 400 or more (ProtocolError, with status and
  // headers; unless SetErrorStatusIsResponse), and for a content length above the body cap.
  std::unique_ptr<HttpResponse> GetResponse();

  // Sends the request (once) on the HTTP thread and returns at once; the handlers report the exchange.
  // It waits there for a connection under the per-server limit like any other request. Throws HttpError
  // when the request was sent already.
  void Start(HttpHandlers handlers);

  // Any thread: ends the exchange. A waiting GetResponse or Read throws HttpError(RequestCanceled); a
  // started exchange ends with onDone(RequestCanceled) unless it is done already.
  void Abort();

 private:
  std::shared_ptr<HttpTransfer> transfer_;
};

// The head of a response and its body as a stream. Read from one thread at a time.
class HttpResponse {
 public:
  ~HttpResponse();
  HttpResponse(const HttpResponse&) = delete;
  HttpResponse& operator=(const HttpResponse&) = delete;

  int StatusCode() const;
  const HttpHeaders& Headers() const;
  // The last header of that name (names compare without letter case).
  std::optional<std::string> Header(std::string_view name) const;
  // The Content-Length of the response, -1 when it has none.
  std::int64_t ContentLength() const;
  // The address that answered, after redirects.
  std::string EffectiveUrl() const;

  // Reads up to buffer.size() body bytes, blocking until some arrive. Returns 0 at the end of the body,
  // also when the connection closed before the announced length (then EndedEarly() is true). Throws
  // HttpError on a transfer failure, a time-out, the body cap or an abort.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // As Read, up to `most` bytes, without copying them: a view of the response's own buffer, valid until
  // the next call on this response. Empty at the end of the body.
  std::span<const std::uint8_t> ReadSome(std::size_t most);
  bool EndedEarly() const;
  // Releases the connection; later reads return 0.
  void Close();

 private:
  friend class HttpRequest;
  explicit HttpResponse(std::shared_ptr<HttpTransfer> transfer);
  std::shared_ptr<HttpTransfer> transfer_;
};

}  // namespace engine
