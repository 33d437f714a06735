/*
 * Runs a WebSocket server on one background thread whose io_context carries the accepting, reading
 * and writing. Accept gives a connection a Record and a Session under the same index; the session
 * runs its handshakes, then loops over reads and stores what arrives in its record. The public
 * commands post work to that thread, so sessions need no locks of their own. The public queries
 * take the mutex and read the records, and the waits sleep on one condition variable until a
 * record changes or the limit passes.
 */
#include "support/websocket_test_server.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "support/test_certificates.h"

namespace zr5::test {

// Two kinds of state live here. The sessions and the acceptor are used on the server thread once
// it runs, while records and onAccept are shared with the test's thread and guarded by the mutex.
struct WebSocketTestServer::Impl {
  using tcp = boost::asio::ip::tcp;

  // Leaves the server listening and its thread running, so port is final when the constructor
  // returns and can be read without a lock. Without TLS the certificates stay empty and the
  // context goes unused.
  explicit Impl(Options o) : options(std::move(o)), tls(boost::asio::ssl::context::tls_server), acceptor(io) {
    namespace asio = boost::asio;
    if (options.tls) {
      certificates = MakeTestPem(options.subjectAltNames);
      tls.use_certificate_chain(asio::buffer(certificates.certPem));
      tls.use_private_key(asio::buffer(certificates.keyPem), asio::ssl::context::pem);
    }
    // Port 0 lets the system pick a free port, which is read back below, so servers in parallel
    // tests do not collide.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    // The first accept is queued before the thread starts, because io.run() returns at once when
    // it has no work.
    Accept();
    thread = std::thread([this] { io.run(); });
  }

  // A joined thread is no longer joinable, so a second call, such as the destructor's after an
  // explicit Stop, does nothing.
  void Stop() {
    if (!thread.joinable()) return;
    std::promise<void> dropped;
    // The acceptor and the sessions belong to the server thread, so they are closed there. Drop
    // marks each record as ended, which wakes tests waiting in WaitForEnd.
    boost::asio::post(io, [this, &dropped] {
      boost::system::error_code ec;
      acceptor.close(ec);
      for (auto& s : sessions) s->Drop();
      dropped.set_value();
    });
    dropped.get_future().wait_for(std::chrono::seconds(5));
    // Makes run() return even while handlers are still pending; the join then has nothing left to
    // wait for.
    io.stop();
    thread.join();
  }

  // What a test can ask about one connection. Its place in records is the session number, and it
  // outlasts the connection, so the messages can still be read after the end.
  struct Record {
    std::vector<std::vector<std::uint8_t>> messages;
    std::optional<std::uint16_t> clientClose;
    bool ended = false;
  };

  // Hides whether a session runs over TLS, so that one list can hold both kinds. The calls are
  // made on the server thread.
  struct SessionBase {
    virtual ~SessionBase() = default;
    virtual void Write(const std::vector<std::uint8_t>& message) = 0;
    virtual void Close(std::uint16_t code) = 0;
    virtual void Drop() = 0;
    virtual void WriteRaw(const std::vector<std::uint8_t>& bytes) = 0;
  };

  // Each pending operation captures a shared pointer to its session, so the session and its
  // buffers outlive the operation even when nothing else refers to them.
  template <bool Tls>
  class Session : public SessionBase, public std::enable_shared_from_this<Session<Tls>> {
    using Stream = std::conditional_t<
        Tls, boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>,
        boost::beast::websocket::stream<boost::beast::tcp_stream>>;

   public:
    Session(Impl& server, std::size_t index, tcp::socket socket)
        : server_(server), index_(index), ws_(MakeStream(server, std::move(socket))) {}

    void Start() {
      namespace beast = boost::beast;
      // Not even the TLS handshake is started, so with either kind of URL the client stays
      // connecting.
      if (!server_.options.handshake) return Swallow();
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
      // Only starts a write when none is running; otherwise the completion in DoWrite picks the
      // message up from the queue.
      if (accepted_ && !writing_) DoWrite();
    }

    void Close(std::uint16_t code) override {
      if (ended_) return;
      if (!accepted_) {
        // AcceptWebSocket sends the close once the handshake is done. Of several early calls the
        // last code wins.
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
      // async_write does not own its buffer and the caller's bytes may be gone before it finishes,
      // so the handler keeps this copy alive.
      auto kept = std::make_shared<std::vector<std::uint8_t>>(bytes);
      boost::asio::async_write(
          ws_.next_layer(), boost::asio::buffer(*kept),
          [self = this->shared_from_this(), kept](const boost::system::error_code&, std::size_t) {});
    }

    // Closing the socket makes pending operations fail, and their handlers call End again, which
    // is harmless because End acts only once.
    void Drop() override {
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      boost::beast::get_lowest_layer(ws_).socket().close(ignored);
      End();
    }

   private:
    static Stream MakeStream(Impl& server, tcp::socket socket) {
      if constexpr (Tls)
        return Stream(std::move(socket), server.tls);
      else
        return Stream(std::move(socket));
    }

    // Reads and discards whatever arrives, answering nothing, only to notice when the client goes away.
    void Swallow() {
      // Reads from the TCP socket itself, below TLS and WebSocket, so Beast never sees a ping or
      // close frame it would answer.
      boost::beast::get_lowest_layer(ws_).socket().async_read_some(
          boost::asio::buffer(scratch_),
          [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
            if (ec) return self->End();
            self->Swallow();
          });
    }

    void AcceptWebSocket() {
      // 64 * 1024 * 1024 is 67108864 bytes. Beast's default limit of 16 MiB would fail the read of
      // a larger message.
      ws_.read_message_max(64u * 1024 * 1024);
      ws_.async_accept([self = this->shared_from_this()](const boost::system::error_code& ec) {
        if (ec) return self->End();
        self->ws_.binary(true);
        // Must be set before the loop over rawOutbox_: WriteRaw would otherwise append to the very
        // list being walked.
        self->accepted_ = true;
        std::function<void(std::size_t)> onAccept;
        {
          std::lock_guard lock(self->server_.mutex);
          // The callback is copied under the lock and called without it, so it may itself call
          // methods that lock the mutex, such as Connections.
          onAccept = self->server_.onAccept;
        }
        if (onAccept) onAccept(self->index_);
        for (const auto& raw : self->rawOutbox_) self->WriteRaw(raw);
        if (!self->server_.options.speaksAfterHandshake) return self->Swallow();
        self->Read();
        if (!self->outbox_.empty() && !self->writing_) self->DoWrite();
        if (self->pendingClose_) self->Close(*self->pendingClose_);
      });
    }

    // Reads one message, stores it and starts itself again, until an error ends the session. A
    // closing handshake also arrives here as an error, error::closed, and only then is there a
    // close code to keep.
    void Read() {
      ws_.async_read(
          buffer_, [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
            if (ec) {
              if (ec == boost::beast::websocket::error::closed) {
                std::lock_guard lock(self->server_.mutex);
                self->server_.records[self->index_].clientClose =
                    static_cast<std::uint16_t>(self->ws_.reason().code);
              }
              return self->End();
            }
            const auto data = self->buffer_.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            {
              std::lock_guard lock(self->server_.mutex);
              self->server_.records[self->index_].messages.emplace_back(begin, begin + data.size());
            }
            self->server_.changed.notify_all();
            // async_read appends to the buffer, so without this the next message would begin with
            // the bytes of the last one.
            self->buffer_.consume(self->buffer_.size());
            self->Read();
          });
    }

    // Beast allows one message write at a time. The front message stays in the queue until its
    // write completes, because the operation points into it, and push_back on a deque leaves that
    // element in place. Three quick Writes thus start one write and queue two, each started by the
    // completion before it.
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

    // Reached from failed handshakes, reads and writes and from Drop; the flag makes the first
    // call count. The record changes under the mutex before the waiters are woken, so none of them
    // misses it.
    void End() {
      if (ended_) return;
      ended_ = true;
      {
        std::lock_guard lock(server_.mutex);
        server_.records[index_].ended = true;
      }
      server_.changed.notify_all();
    }

    Impl& server_;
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

  // Handles one connection and queues the next accept. An error, as when Stop closes the acceptor,
  // ends the chain.
  void Accept() {
    acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
      if (ec) return;
      boost::system::error_code ignored;
      // Turns off Nagle's algorithm, so small messages are not held back to be joined with later
      // ones.
      socket.set_option(tcp::no_delay(true), ignored);
      std::size_t index;
      {
        std::lock_guard lock(mutex);
        index = records.size();
        records.emplace_back();
      }
      changed.notify_all();
      std::shared_ptr<SessionBase> session;
      if (options.tls) {
        auto s = std::make_shared<Session<true>>(*this, index, std::move(socket));
        session = s;
        s->Start();
      } else {
        auto s = std::make_shared<Session<false>>(*this, index, std::move(socket));
        session = s;
        s->Start();
      }
      // Pushed once per record, so both lists share their index. WaitForConnections may return
      // before this line, but a command posted then runs only after this handler, and finds the
      // session.
      sessions.push_back(std::move(session));
      Accept();
    });
  }

  // Declared so that the context outlives every socket and the TLS context outlives the context, whose
  // destruction frees the sessions its unfinished handlers still hold.
  Options options;
  boost::asio::ssl::context tls;
  TestPem certificates;
  boost::asio::io_context io;
  tcp::acceptor acceptor;
  std::uint16_t port = 0;
  std::thread thread;
  std::vector<std::shared_ptr<SessionBase>> sessions;  // server thread only

  mutable std::mutex mutex;
  // Shared by all the waits, so every change wakes every waiter and each checks its own condition
  // again.
  std::condition_variable changed;
  std::vector<Record> records;
  std::function<void(std::size_t)> onAccept;
};

WebSocketTestServer::WebSocketTestServer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

WebSocketTestServer::~WebSocketTestServer() {
  Stop();
}

void WebSocketTestServer::Stop() {
  impl_->Stop();
}

std::uint16_t WebSocketTestServer::Port() const {
  return impl_->port;
}

std::string WebSocketTestServer::Url(const std::string& host) const {
  return std::string(impl_->options.tls ? "wss://" : "ws://") + host + ":" + std::to_string(impl_->port) +
         "/";
}

const std::string& WebSocketTestServer::CaPem() const {
  return impl_->certificates.caPem;
}

// Affects handshakes that finish after this call; a connection accepted earlier is not reported
// again.
void WebSocketTestServer::OnAccept(std::function<void(std::size_t session)> f) {
  std::lock_guard lock(impl_->mutex);
  impl_->onAccept = std::move(f);
}

// Counts TCP connections from the moment they are accepted, whether or not a handshake follows.
// Ended ones stay counted, as records are not removed.
std::size_t WebSocketTestServer::Connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records.size();
}

bool WebSocketTestServer::WaitForConnections(std::size_t n, std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->records.size() >= n; });
}

// Returns before anything is sent. The message moves into the posted handler and is copied once
// per write; an unknown session number is ignored there.
void WebSocketTestServer::SendMany(std::size_t session, std::vector<std::uint8_t> message,
                                   std::size_t count) {
  Impl* impl = impl_.get();
  boost::asio::post(impl->io, [impl, session, message = std::move(message), count] {
    if (session < impl->sessions.size())
      for (std::size_t i = 0; i < count; ++i) impl->sessions[session]->Write(message);
  });
}

void WebSocketTestServer::Close(std::size_t session, std::uint16_t code) {
  Impl* impl = impl_.get();
  boost::asio::post(impl->io, [impl, session, code] {
    if (session < impl->sessions.size()) impl->sessions[session]->Close(code);
  });
}

void WebSocketTestServer::SendRaw(std::size_t session, std::vector<std::uint8_t> bytes) {
  Impl* impl = impl_.get();
  boost::asio::post(impl->io, [impl, session, bytes = std::move(bytes)] {
    if (session < impl->sessions.size()) impl->sessions[session]->WriteRaw(bytes);
  });
}

void WebSocketTestServer::Drop(std::size_t session) {
  Impl* impl = impl_.get();
  boost::asio::post(impl->io, [impl, session] {
    if (session < impl->sessions.size()) impl->sessions[session]->Drop();
  });
}

std::vector<std::vector<std::uint8_t>> WebSocketTestServer::Received(std::size_t session) const {
  std::lock_guard lock(impl_->mutex);
  return session < impl_->records.size() ? impl_->records[session].messages
                                         : std::vector<std::vector<std::uint8_t>>{};
}

// The session need not exist yet: the index is checked on each wake, so a test may wait for
// messages before the client connects. False means the limit passed.
bool WebSocketTestServer::WaitForMessages(std::size_t session, std::size_t n,
                                          std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] {
    return session < impl_->records.size() && impl_->records[session].messages.size() >= n;
  });
}

std::optional<std::uint16_t> WebSocketTestServer::ClientCloseCode(std::size_t session) const {
  std::lock_guard lock(impl_->mutex);
  return session < impl_->records.size() ? impl_->records[session].clientClose : std::nullopt;
}

bool WebSocketTestServer::WaitForClientClose(std::size_t session, std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(
      lock, limit, [&] { return session < impl_->records.size() && impl_->records[session].clientClose; });
}

bool WebSocketTestServer::WaitForEnd(std::size_t session, std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(
      lock, limit, [&] { return session < impl_->records.size() && impl_->records[session].ended; });
}

// The acceptor closes its socket when the function returns, after the port has been read, and
// leaves a port with no listener.
std::uint16_t RefusingPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

}  // namespace zr5::test
