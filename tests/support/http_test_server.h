#pragma once
// A scripted HTTP (and HTTPS) server on 127.0.0.1 for tests and benchmarks. Every request goes to a
// handler that answers it through an exchange: a whole response, or a head and raw body bytes, a drop of
// the connection, a stall, a slow trickle. Each connection carries one exchange and is closed after it.
// Header-only so that benchmark programs can use it too.

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// After the standard headers: this Boost's coroutine support needs <utility> first.
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace zr5::test {

using HttpTestHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpTestRequest {
  std::string method;
  std::string target;
  HttpTestHeaders headers;

  std::optional<std::string> Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
            return std::tolower(a) == std::tolower(b);
          })) {
        return value;
      }
    }
    return std::nullopt;
  }

  // The byte range of a "Range: bytes=a-" or "bytes=a-b" header; last is -1 for an open end.
  std::optional<std::pair<std::int64_t, std::int64_t>> Range() const {
    auto value = Header("Range");
    if (!value || !value->starts_with("bytes=")) return std::nullopt;
    std::string_view bounds = std::string_view(*value).substr(6);
    auto dash = bounds.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::int64_t first = 0, last = -1;
    std::from_chars(bounds.data(), bounds.data() + dash, first);
    if (dash + 1 < bounds.size())
      std::from_chars(bounds.data() + dash + 1, bounds.data() + bounds.size(), last);
    return std::make_pair(first, last);
  }
};

class HttpTestServer;

// One request and the means to answer it. Writes throw when the client has gone.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;

  const HttpTestRequest& Request() const { return request_; }
  // Zero-based number of this request on its server.
  int Index() const { return index_; }

  // A complete response with Content-Length (no body for HEAD).
  void Respond(int status, std::string_view body = {}, HttpTestHeaders headers = {}) {
    headers.emplace_back("Content-Length", std::to_string(body.size()));
    SendHead(status, headers);
    if (request_.method != "HEAD") SendBody(body);
  }

  // The status line and the headers exactly as given (plus "Connection: close").
  void SendHead(int status, const HttpTestHeaders& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    Write(head.data(), head.size());
  }

  void SendBody(std::string_view bytes) {
    if (!bytes.empty()) Write(bytes.data(), bytes.size());
  }

  // Sends `bytes` in pieces of `chunk` bytes with a pause before each one after the first.
  void Trickle(std::string_view bytes, std::size_t chunk, std::chrono::milliseconds interval) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      if (at > 0 && WaitForStop(interval)) return;
      SendBody(bytes.substr(at, std::min(chunk, bytes.size() - at)));
    }
  }

  // Closes the connection now.
  void Drop() { Close(); }

  // Keeps the connection open and silent until the server stops.
  void Stall() { WaitForStop(std::chrono::hours(1)); }

 protected:
  friend class HttpTestServer;
  virtual void Write(const void* data, std::size_t size) = 0;
  virtual void Close() = 0;
  // Waits up to `time`; true when the server is stopping.
  virtual bool WaitForStop(std::chrono::milliseconds time) = 0;

  static std::string Reason(int status) {
    switch (status) {
      case 200:
        return "OK";
      case 206:
        return "Partial Content";
      case 302:
        return "Found";
      case 304:
        return "Not Modified";
      case 404:
        return "Not Found";
      case 416:
        return "Range Not Satisfiable";
      case 500:
        return "Internal Server Error";
      default:
        return "Status";
    }
  }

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
inline void ServeContent(HttpExchange& exchange, std::string_view content, ContentOptions options = {}) {
  const auto& request = exchange.Request();
  std::int64_t size = static_cast<std::int64_t>(content.size());
  HttpTestHeaders headers;
  if (options.acceptRanges) headers.emplace_back("Accept-Ranges", "bytes");
  int status = 200;
  std::string_view body = content;
  if (auto range = request.Range(); range && options.honourRange) {
    auto [first, last] = *range;
    if (first >= size) {
      headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      exchange.Respond(416, {}, headers);
      return;
    }
    if (last < 0 || last >= size) last = size - 1;
    status = 206;
    body = content.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
    headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                              "/" + std::to_string(size));
  }
  if (options.sendLength) headers.emplace_back("Content-Length", std::to_string(body.size()));
  exchange.SendHead(status, headers);
  if (request.method != "HEAD") exchange.SendBody(body);
}

// Certificate and key files (PEM) of an HTTPS server.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

class HttpTestServer {
 public:
  explicit HttpTestServer(HttpTestHandler handler, std::optional<TlsFiles> tls = std::nullopt)
      : handler_(std::move(handler)), acceptor_(io_) {
    if (tls) {
      ssl_.emplace(boost::asio::ssl::context::tls_server);
      ssl_->use_certificate_chain_file(tls->certificate.string());
      ssl_->use_private_key_file(tls->privateKey.string(), boost::asio::ssl::context::pem);
    }
    boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    acceptThread_ = std::thread([this] { AcceptLoop(); });
  }

  ~HttpTestServer() { Stop(); }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path = "/") const {
    return std::string(ssl_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  std::vector<HttpTestRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  // Ends stalls and trickles, closes every connection and waits for the server's threads.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      for (int fd : openSockets_) ::shutdown(fd, SHUT_RDWR);
      stopped_.notify_all();
    }
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(connections_);
    }
    for (auto& thread : threads) thread.join();
    boost::system::error_code ec;
    acceptor_.close(ec);
  }

 private:
  template <typename Stream>
  class StreamExchange : public HttpExchange {
   public:
    StreamExchange(HttpTestServer& server, Stream& stream, int fd)
        : server_(server), stream_(stream), fd_(fd) {}
    void Write(const void* data, std::size_t size) override {
      boost::asio::write(stream_, boost::asio::buffer(data, size));
    }
    void Close() override { ::shutdown(fd_, SHUT_RDWR); }
    bool WaitForStop(std::chrono::milliseconds time) override {
      std::unique_lock lock(server_.mutex_);
      return server_.stopped_.wait_for(lock, time, [&] { return server_.stopping_; });
    }

   private:
    HttpTestServer& server_;
    Stream& stream_;
    int fd_;
  };

  void AcceptLoop() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (ec) continue;
      int fd = socket.native_handle();
      openSockets_.push_back(fd);
      connections_.emplace_back([this, s = std::move(socket)]() mutable { Serve(std::move(s)); });
    }
  }

  void Serve(boost::asio::ip::tcp::socket socket) {
    int fd = socket.native_handle();
    auto forget = [&] {
      // Forgotten before the descriptor closes, so Stop never shuts down a reused number.
      std::lock_guard lock(mutex_);
      std::erase(openSockets_, fd);
    };
    boost::system::error_code ec;
    try {
      if (ssl_) {
        boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), *ssl_);
        stream.handshake(boost::asio::ssl::stream_base::server, ec);
        if (!ec) ServeOne(stream, fd);
        forget();
        stream.lowest_layer().close(ec);
        return;
      }
      ServeOne(socket, fd);
    } catch (const std::exception&) {
      // The client went away or the server stopped.
    }
    forget();
    socket.close(ec);
  }

  template <typename Stream>
  void ServeOne(Stream& stream, int fd) {
    boost::beast::flat_buffer buffer;
    boost::beast::http::request<boost::beast::http::string_body> message;
    boost::system::error_code ec;
    boost::beast::http::read(stream, buffer, message, ec);
    if (ec) return;
    StreamExchange<Stream> exchange(*this, stream, fd);
    exchange.request_.method = std::string(message.method_string());
    exchange.request_.target = std::string(message.target());
    for (const auto& field : message) {
      exchange.request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    {
      std::lock_guard lock(mutex_);
      exchange.index_ = static_cast<int>(requests_.size());
      requests_.push_back(exchange.request_);
    }
    handler_(exchange);
    if (ssl_) {
      // A close_notify lets the client tell a finished body from a cut connection.
      if constexpr (!std::is_same_v<Stream, boost::asio::ip::tcp::socket>) stream.shutdown(ec);
    }
  }

  HttpTestHandler handler_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::optional<boost::asio::ssl::context> ssl_;
  int port_ = 0;
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<int> openSockets_;
  std::vector<std::thread> connections_;
  std::vector<HttpTestRequest> requests_;
};

}  // namespace zr5::test
