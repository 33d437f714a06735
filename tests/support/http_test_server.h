#pragma once
// A scripted HTTP (and HTTPS) server on 127.0.0.1 for tests and benchmarks. Every request goes to a
// handler that answers it through an exchange: a whole response, or a head and raw body bytes, a drop of
// the connection, a stall, a slow trickle. Each connection carries one exchange and is closed after it.
// Boost.Beast stays in http_test_server.cpp, compiled once in the test-support library.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr5::test {

using HttpTestHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpTestRequest {
  std::string method;
  std::string target;
  HttpTestHeaders headers;

  // The first header of that name, compared without regard to ASCII case.
  std::optional<std::string> Header(std::string_view name) const;
  // The byte range of a "Range: bytes=a-" or "bytes=a-b" header; last is -1 for an open end.
  std::optional<std::pair<std::int64_t, std::int64_t>> Range() const;
};

// One request and the means to answer it. Writes throw when the client has gone.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;

  const HttpTestRequest& Request() const { return request_; }
  // Zero-based number of this request on its server.
  int Index() const { return index_; }

  // A complete response with Content-Length (no body for HEAD).
  void Respond(int status, std::string_view body = {}, HttpTestHeaders headers = {});
  // The status line and the headers exactly as given (plus "Connection: close").
  void SendHead(int status, const HttpTestHeaders& headers);
  void SendBody(std::string_view bytes);
  // Sends `bytes` in pieces of `chunk` bytes with a pause before each one after the first.
  void Trickle(std::string_view bytes, std::size_t chunk, std::chrono::milliseconds interval);
  // Closes the connection now.
  void Drop() { Close(); }
  // Keeps the connection open and silent until the server stops.
  void Stall() { WaitForStop(std::chrono::hours(1)); }

 protected:
  virtual void Write(const void* data, std::size_t size) = 0;
  virtual void Close() = 0;
  // Waits up to `time`; true when the server is stopping.
  virtual bool WaitForStop(std::chrono::milliseconds time) = 0;

  HttpTestRequest request_;
  int index_ = 0;
};

using HttpTestHandler = std::function<void(HttpExchange&)>;

// Options of ServeContent.
struct ContentOptions {
  bool acceptRanges = true;  // send "Accept-Ranges: bytes"
  bool honourRange = true;   // answer a Range with 206; false answers 200 with the whole body
  bool sendLength = true;    // send Content-Length; false ends the body by closing the connection
};

// Serves `content` as a static file: HEAD and GET, "bytes=a-" and "bytes=a-b" ranges with 206 and
// Content-Range, 416 for a first byte at or after the end.
void ServeContent(HttpExchange& exchange, std::string_view content, ContentOptions options = {});

// Certificate and key files (PEM) of an HTTPS server.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

class HttpTestServer {
 public:
  // Listens on a free port of 127.0.0.1 at once; with `tls`, speaks HTTPS with that certificate.
  explicit HttpTestServer(HttpTestHandler handler, std::optional<TlsFiles> tls = std::nullopt);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const;
  std::string Url(std::string_view path = "/") const;

  std::vector<HttpTestRequest> Requests() const;
  std::size_t RequestCount() const;

  // Ends stalls and trickles, closes every connection and waits for the server's threads.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zr5::test
