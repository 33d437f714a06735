/*
 * Answers HTTP and HTTPS requests from test clients by handing each one to a caller-supplied
 * handler. An accept thread takes connections and gives each its own thread, which reads one
 * request, records it, runs the handler on an exchange bound to that socket and then closes. The
 * exchange's public methods all end in three virtual calls (write, close, wait), so the same
 * response code serves plain and TLS streams. One mutex guards the state these threads share with
 * the test, and stopping wakes whatever blocks on a socket or a timed wait before joining the
 * threads.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

// After the standard headers: this Boost's coroutine support needs <utility> first.
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace zr5::test {
namespace {

std::string Reason(int status) {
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
    // Other codes still make a well-formed status line, with this placeholder as the phrase.
    default:
      return "Status";
  }
}

}  // namespace

std::optional<std::string> HttpTestRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Sizes are compared first because std::equal reads as many characters of name as key has. The
    // casts matter too: tolower is undefined for negative char values.
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::int64_t, std::int64_t>> HttpTestRequest::Range() const {
  auto value = Header("Range");
  if (!value || !value->starts_with("bytes=")) return std::nullopt;
  std::string_view bounds = std::string_view(*value).substr(6);
  auto dash = bounds.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  // An open end keeps last at -1: "bytes=5-" gives (5, -1), while "bytes=2-4" gives (2, 4), both
  // ends inclusive.
  std::int64_t first = 0, last = -1;
  std::from_chars(bounds.data(), bounds.data() + dash, first);
  if (dash + 1 < bounds.size())
    std::from_chars(bounds.data() + dash + 1, bounds.data() + bounds.size(), last);
  return std::make_pair(first, last);
}

// Adds Content-Length itself, so headers should not carry one. A HEAD request still gets the
// length of the body it would have received.
void HttpExchange::Respond(int status, std::string_view body, HttpTestHeaders headers) {
  headers.emplace_back("Content-Length", std::to_string(body.size()));
  SendHead(status, headers);
  if (request_.method != "HEAD") SendBody(body);
}

void HttpExchange::SendHead(int status, const HttpTestHeaders& headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  head += "Connection: close\r\n\r\n";
  Write(head.data(), head.size());
}

void HttpExchange::SendBody(std::string_view bytes) {
  if (!bytes.empty()) Write(bytes.data(), bytes.size());
}

// Ten bytes with a chunk of 4 go out as 4, 4 and 2, with two pauses. A stop during a pause ends
// the sending early. The chunk must be at least 1, since the loop advances by it.
void HttpExchange::Trickle(std::string_view bytes, std::size_t chunk, std::chrono::milliseconds interval) {
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    if (at > 0 && WaitForStop(interval)) return;
    SendBody(bytes.substr(at, std::min(chunk, bytes.size() - at)));
  }
}

void ServeContent(HttpExchange& exchange, std::string_view content, ContentOptions options) {
  const auto& request = exchange.Request();
  std::int64_t size = static_cast<std::int64_t>(content.size());
  HttpTestHeaders headers;
  if (options.acceptRanges) headers.emplace_back("Accept-Ranges", "bytes");
  int status = 200;
  std::string_view body = content;
  if (auto range = request.Range(); range && options.honourRange) {
    auto [first, last] = *range;
    // With empty content every honoured range lands here, as first is never below a size of 0.
    if (first >= size) {
      headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      exchange.Respond(416, {}, headers);
      return;
    }
    // For 10 bytes of content, "bytes=4-" arrives with last -1 and becomes 9, so the body is 6
    // bytes and Content-Range reads "bytes 4-9/10". An end past the content is cut back the same
    // way.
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

struct HttpTestServer::Impl {
  template <typename Stream>
  class StreamExchange : public HttpExchange {
   public:
    StreamExchange(Impl& server, Stream& stream, int fd, HttpTestRequest request)
        : server_(server), stream_(stream), fd_(fd) {
      request_ = std::move(request);
    }
    void SetIndex(int index) { index_ = index; }
    // Blocks until all bytes are written or throws; the exception unwinds through the handler to
    // the catch in Serve.
    void Write(const void* data, std::size_t size) override {
      boost::asio::write(stream_, boost::asio::buffer(data, size));
    }
    // Shuts down both directions but leaves the descriptor open, since the socket object in Serve
    // still owns it.
    void Close() override { ::shutdown(fd_, SHUT_RDWR); }
    bool WaitForStop(std::chrono::milliseconds time) override {
      std::unique_lock lock(server_.mutex);
      // The predicate covers a stop that came before the wait as well as spurious wake-ups; on a
      // timeout the result is false.
      return server_.stopped.wait_for(lock, time, [&] { return server_.stopping; });
    }

   private:
    Impl& server_;
    Stream& stream_;
    int fd_;
  };

  Impl(HttpTestHandler h, const std::optional<TlsFiles>& tls) : handler(std::move(h)), acceptor(io) {
    if (tls) {
      ssl.emplace(boost::asio::ssl::context::tls_server);
      ssl->use_certificate_chain_file(tls->certificate.string());
      ssl->use_private_key_file(tls->privateKey.string(), boost::asio::ssl::context::pem);
    }
    // Port 0 lets the system pick a free port, which is read back after binding.
    boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    // Started last, because the loop uses the listening acceptor and the TLS context set up above.
    acceptThread = std::thread([this] { AcceptLoop(); });
  }

  // Must not be called from a handler, because it joins the thread that the handler runs on. Later
  // calls return at once, so the destructor may follow an explicit stop.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      stopping = true;
      for (int fd : openSockets) ::shutdown(fd, SHUT_RDWR);
      stopped.notify_all();
    }
    ::shutdown(acceptor.native_handle(), SHUT_RDWR);
    // Joined before the connection threads, so that no new one can be added while they are
    // collected.
    if (acceptThread.joinable()) acceptThread.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex);
      // Swapped out so the joins run without the mutex, which finishing threads need to remove
      // their socket.
      threads.swap(connections);
    }
    for (auto& thread : threads) thread.join();
    boost::system::error_code ec;
    acceptor.close(ec);
  }

  void AcceptLoop() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io);
      boost::system::error_code ec;
      acceptor.accept(socket, ec);
      // Taken only after the blocking accept. A connection is thus either registered before Stop
      // walks the open sockets, or sees the stopping flag and is dropped here.
      std::lock_guard lock(mutex);
      if (stopping) return;
      if (ec) continue;
      int fd = socket.native_handle();
      openSockets.push_back(fd);
      connections.emplace_back([this, s = std::move(socket)]() mutable { Serve(std::move(s)); });
    }
  }

  void Serve(boost::asio::ip::tcp::socket socket) {
    int fd = socket.native_handle();
    auto forget = [&] {
      // Forgotten before the descriptor closes, so Stop never shuts down a reused number.
      std::lock_guard lock(mutex);
      std::erase(openSockets, fd);
    };
    boost::system::error_code ec;
    try {
      if (ssl) {
        boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), *ssl);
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
    // An unreadable request is neither recorded nor handed to the handler.
    if (ec) return;
    HttpTestRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // The exchange keeps its own copy, as the original is moved into the record below.
    StreamExchange<Stream> exchange(*this, stream, fd, request);
    {
      std::lock_guard lock(mutex);
      // Index and record are set under one lock, so the index is the request's position in
      // Requests(). Recording comes before the handler, so a test can see a request that is still
      // being answered.
      exchange.SetIndex(static_cast<int>(requests.size()));
      requests.push_back(std::move(request));
    }
    // Runs on the connection's thread without the mutex, so handlers of several connections may
    // overlap and must guard state they share.
    handler(exchange);
    if (ssl) {
      // A close_notify lets the client tell a finished body from a cut connection.
      if constexpr (!std::is_same_v<Stream, boost::asio::ip::tcp::socket>) stream.shutdown(ec);
    }
  }

  HttpTestHandler handler;
  // Declared before the acceptor, which is built on it and must be destroyed first.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor;
  std::optional<boost::asio::ssl::context> ssl;
  int port = 0;
  std::thread acceptThread;
  // Guards stopping, openSockets, connections and requests.
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<int> openSockets;
  std::vector<std::thread> connections;
  std::vector<HttpTestRequest> requests;
};

HttpTestServer::HttpTestServer(HttpTestHandler handler, std::optional<TlsFiles> tls)
    : impl_(std::make_unique<Impl>(std::move(handler), tls)) {}

// The threads must be joined before Impl goes, since destroying a joinable std::thread terminates
// the program.
HttpTestServer::~HttpTestServer() {
  Stop();
}

int HttpTestServer::Port() const {
  return impl_->port;
}

std::string HttpTestServer::Url(std::string_view path) const {
  return std::string(impl_->ssl ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port) +
         std::string(path);
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  // Copied under the lock, so the caller holds a snapshot that later requests do not change.
  return impl_->requests;
}

std::size_t HttpTestServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

void HttpTestServer::Stop() {
  impl_->Stop();
}

}  // namespace zr5::test
