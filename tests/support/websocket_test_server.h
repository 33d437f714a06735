#pragma once
// A scripted WebSocket server on 127.0.0.1 for tests and benchmarks (Boost.Beast, a thread of its own).
// It records what each connection sends and can send, close, drop or stall on command. With TLS it serves a
// certificate issued by a fresh test authority whose PEM text the client can add as extra trust.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/test_certificates.h"

namespace zr5::test {

class WebSocketTestServer {
 public:
  struct Options {
    bool tls = false;
    // With TLS: the names the server certificate is valid for.
    std::string subjectAltNames = "DNS:localhost,IP:127.0.0.1";
    // False: accept TCP connections and never answer, so clients stay connecting.
    bool handshake = true;
    // False: after the handshake the server only notices the client going away and never answers a
    // closing handshake or ends TCP itself; with SendRaw it misbehaves on purpose.
    bool speaksAfterHandshake = true;
  };

  WebSocketTestServer() : WebSocketTestServer(Options{}) {}
  explicit WebSocketTestServer(Options options)
      : options_(std::move(options)), tls_(boost::asio::ssl::context::tls_server), acceptor_(io_) {
    namespace asio = boost::asio;
    if (options_.tls) {
      certificates_ = MakeTestPem(options_.subjectAltNames);
      tls_.use_certificate_chain(asio::buffer(certificates_.certPem));
      tls_.use_private_key(asio::buffer(certificates_.keyPem), asio::ssl::context::pem);
    }
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }

  ~WebSocketTestServer() { Stop(); }

  void Stop() {
    if (!thread_.joinable()) return;
    std::promise<void> dropped;
    boost::asio::post(io_, [this, &dropped] {
      boost::system::error_code ec;
      acceptor_.close(ec);
      for (auto& s : sessions_) s->Drop();
      dropped.set_value();
    });
    dropped.get_future().wait_for(std::chrono::seconds(5));
    io_.stop();
    thread_.join();
  }

  std::uint16_t Port() const { return port_; }
  std::string Url(const std::string& host = "127.0.0.1") const {
    return std::string(options_.tls ? "wss://" : "ws://") + host + ":" + std::to_string(port_) + "/";
  }
  const std::string& CaPem() const { return certificates_.caPem; }

  // Runs on the server thread when a connection finishes its handshake (before its first read).
  void OnAccept(std::function<void(std::size_t session)> f) {
    std::lock_guard lock(mutex_);
    onAccept_ = std::move(f);
  }

  std::size_t Connections() const {
    std::lock_guard lock(mutex_);
    return records_.size();
  }
  bool WaitForConnections(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return records_.size() >= n; });
  }

  // Binary messages; session numbers count accepted connections from 0.
  void Send(std::size_t session, std::vector<std::uint8_t> message) {
    SendMany(session, std::move(message), 1);
  }
  void SendMany(std::size_t session, std::vector<std::uint8_t> message, std::size_t count) {
    boost::asio::post(io_, [this, session, message = std::move(message), count] {
      if (session < sessions_.size())
        for (std::size_t i = 0; i < count; ++i) sessions_[session]->Write(message);
    });
  }
  // Starts the closing handshake with `code`.
  void Close(std::size_t session, std::uint16_t code = 1000) {
    boost::asio::post(io_, [this, session, code] {
      if (session < sessions_.size()) sessions_[session]->Close(code);
    });
  }
  // Writes bytes onto the connection as they are, below the WebSocket layer (a close frame, a frame
  // that breaks the protocol).
  void SendRaw(std::size_t session, std::vector<std::uint8_t> bytes) {
    boost::asio::post(io_, [this, session, bytes = std::move(bytes)] {
      if (session < sessions_.size()) sessions_[session]->WriteRaw(bytes);
    });
  }
  // Closes the TCP connection without a closing handshake.
  void Drop(std::size_t session) {
    boost::asio::post(io_, [this, session] {
      if (session < sessions_.size()) sessions_[session]->Drop();
    });
  }

  std::vector<std::vector<std::uint8_t>> Received(std::size_t session) const {
    std::lock_guard lock(mutex_);
    return session < records_.size() ? records_[session].messages : std::vector<std::vector<std::uint8_t>>{};
  }
  bool WaitForMessages(std::size_t session, std::size_t n,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, limit, [&] { return session < records_.size() && records_[session].messages.size() >= n; });
  }
  // The close code the client sent in its closing handshake, once it did.
  std::optional<std::uint16_t> ClientCloseCode(std::size_t session) const {
    std::lock_guard lock(mutex_);
    return session < records_.size() ? records_[session].clientClose : std::nullopt;
  }
  bool WaitForClientClose(std::size_t session, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit,
                             [&] { return session < records_.size() && records_[session].clientClose; });
  }
  // True once the connection has ended, by either side.
  bool WaitForEnd(std::size_t session, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit,
                             [&] { return session < records_.size() && records_[session].ended; });
  }

 private:
  using tcp = boost::asio::ip::tcp;

  struct Record {
    std::vector<std::vector<std::uint8_t>> messages;
    std::optional<std::uint16_t> clientClose;
    bool ended = false;
  };

  struct SessionBase {
    virtual ~SessionBase() = default;
    virtual void Write(const std::vector<std::uint8_t>& message) = 0;
    virtual void Close(std::uint16_t code) = 0;
    virtual void Drop() = 0;
    virtual void WriteRaw(const std::vector<std::uint8_t>& bytes) = 0;
  };

  template <bool Tls>
  class Session : public SessionBase, public std::enable_shared_from_this<Session<Tls>> {
    using Stream = std::conditional_t<
        Tls, boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>,
        boost::beast::websocket::stream<boost::beast::tcp_stream>>;

   public:
    Session(WebSocketTestServer& server, std::size_t index, tcp::socket socket)
        : server_(server), index_(index), ws_(MakeStream(server, std::move(socket))) {}

    void Start() {
      namespace beast = boost::beast;
      if (!server_.options_.handshake) return Swallow();
      if constexpr (Tls) {
        ws_.next_layer().async_handshake(
            boost::asio::ssl::stream_base::server,
            [self = this->shared_from_this()](const boost::system::error_code& ec) {
              if (ec) return self->End();
              self->AcceptWebSocket();
            });
      } else {
        AcceptWebSocket();
      }
    }

    // Before the handshake has completed on this side (the client may already see it open), writes wait.
    void Write(const std::vector<std::uint8_t>& message) override {
      if (ended_) return;
      outbox_.push_back(message);
      if (accepted_ && !writing_) DoWrite();
    }

    void Close(std::uint16_t code) override {
      if (ended_) return;
      if (!accepted_) {
        pendingClose_ = code;
        return;
      }
      ws_.async_close(boost::beast::websocket::close_reason(code),
                      [self = this->shared_from_this()](const boost::system::error_code&) {});
    }

    // Like Write, it waits for this side's handshake: the client may see the connection open first.
    void WriteRaw(const std::vector<std::uint8_t>& bytes) override {
      if (!accepted_) {
        rawOutbox_.push_back(bytes);
        return;
      }
      auto kept = std::make_shared<std::vector<std::uint8_t>>(bytes);
      boost::asio::async_write(
          ws_.next_layer(), boost::asio::buffer(*kept),
          [self = this->shared_from_this(), kept](const boost::system::error_code&, std::size_t) {});
    }

    void Drop() override {
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      boost::beast::get_lowest_layer(ws_).socket().close(ignored);
      End();
    }

   private:
    static Stream MakeStream(WebSocketTestServer& server, tcp::socket socket) {
      if constexpr (Tls)
        return Stream(std::move(socket), server.tls_);
      else
        return Stream(std::move(socket));
    }

    // Reads and discards whatever arrives, answering nothing, only to notice when the client goes away.
    void Swallow() {
      boost::beast::get_lowest_layer(ws_).socket().async_read_some(
          boost::asio::buffer(scratch_),
          [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
            if (ec) return self->End();
            self->Swallow();
          });
    }

    void AcceptWebSocket() {
      ws_.read_message_max(64u * 1024 * 1024);
      ws_.async_accept([self = this->shared_from_this()](const boost::system::error_code& ec) {
        if (ec) return self->End();
        self->ws_.binary(true);
        self->accepted_ = true;
        std::function<void(std::size_t)> onAccept;
        {
          std::lock_guard lock(self->server_.mutex_);
          onAccept = self->server_.onAccept_;
        }
        if (onAccept) onAccept(self->index_);
        for (const auto& raw : self->rawOutbox_) self->WriteRaw(raw);
        if (!self->server_.options_.speaksAfterHandshake) return self->Swallow();
        self->Read();
        if (!self->outbox_.empty() && !self->writing_) self->DoWrite();
        if (self->pendingClose_) self->Close(*self->pendingClose_);
      });
    }

    void Read() {
      ws_.async_read(
          buffer_, [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
            if (ec) {
              if (ec == boost::beast::websocket::error::closed) {
                std::lock_guard lock(self->server_.mutex_);
                self->server_.records_[self->index_].clientClose =
                    static_cast<std::uint16_t>(self->ws_.reason().code);
              }
              return self->End();
            }
            const auto data = self->buffer_.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            {
              std::lock_guard lock(self->server_.mutex_);
              self->server_.records_[self->index_].messages.emplace_back(begin, begin + data.size());
            }
            self->server_.changed_.notify_all();
            self->buffer_.consume(self->buffer_.size());
            self->Read();
          });
    }

    void DoWrite() {
      writing_ = true;
      ws_.async_write(boost::asio::buffer(outbox_.front()),
                      [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                        self->writing_ = false;
                        if (ec) return self->End();
                        self->outbox_.pop_front();
                        if (!self->outbox_.empty()) self->DoWrite();
                      });
    }

    void End() {
      if (ended_) return;
      ended_ = true;
      {
        std::lock_guard lock(server_.mutex_);
        server_.records_[index_].ended = true;
      }
      server_.changed_.notify_all();
    }

    WebSocketTestServer& server_;
    std::size_t index_;
    Stream ws_;
    boost::beast::flat_buffer buffer_;
    std::array<char, 512> scratch_{};
    std::deque<std::vector<std::uint8_t>> outbox_;
    std::vector<std::vector<std::uint8_t>> rawOutbox_;
    bool writing_ = false;
    bool accepted_ = false;
    std::optional<std::uint16_t> pendingClose_;
    bool ended_ = false;
  };

  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
      if (ec) return;
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::size_t index;
      {
        std::lock_guard lock(mutex_);
        index = records_.size();
        records_.emplace_back();
      }
      changed_.notify_all();
      std::shared_ptr<SessionBase> session;
      if (options_.tls) {
        auto s = std::make_shared<Session<true>>(*this, index, std::move(socket));
        session = s;
        s->Start();
      } else {
        auto s = std::make_shared<Session<false>>(*this, index, std::move(socket));
        session = s;
        s->Start();
      }
      sessions_.push_back(std::move(session));
      Accept();
    });
  }

  // Declared so that the context outlives every socket and the TLS context outlives the context, whose
  // destruction frees the sessions its unfinished handlers still hold.
  Options options_;
  boost::asio::ssl::context tls_;
  TestPem certificates_;
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::vector<std::shared_ptr<SessionBase>> sessions_;  // server thread only

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Record> records_;
  std::function<void(std::size_t)> onAccept_;
};

// A local port that refuses connections: bound once, then released.
inline std::uint16_t RefusingPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

}  // namespace zr5::test
