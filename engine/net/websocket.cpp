#include "engine/net/websocket.h"

#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/compose.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/coroutine.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/url.h"

namespace engine::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

const char* WebSocketStateName(WebSocketState state) {
  switch (state) {
    case WebSocketState::Connecting:
      return "Connecting";
    case WebSocketState::Open:
      return "Open";
    case WebSocketState::Closing:
      return "Closing";
    case WebSocketState::Closed:
      return "Closed";
  }
  return "Closed";
}

std::string WebSocketCloseStatusName(WebSocketCloseStatus status) {
  switch (status) {
    case WebSocketCloseStatus::Normal:
      return "Normal";
    case WebSocketCloseStatus::Away:
      return "Away";
    case WebSocketCloseStatus::ProtocolError:
      return "ProtocolError";
    case WebSocketCloseStatus::UnsupportedData:
      return "UnsupportedData";
    case WebSocketCloseStatus::NoStatus:
      return "NoStatus";
    case WebSocketCloseStatus::Abnormal:
      return "Abnormal";
    case WebSocketCloseStatus::InvalidPayload:
      return "InvalidPayload";
    case WebSocketCloseStatus::PolicyViolation:
      return "PolicyViolation";
    case WebSocketCloseStatus::MessageTooBig:
      return "MessageTooBig";
    case WebSocketCloseStatus::MandatoryExtension:
      return "MandatoryExtension";
    case WebSocketCloseStatus::InternalServerError:
      return "InternalServerError";
    case WebSocketCloseStatus::TlsHandshakeFailure:
      return "TlsHandshakeFailure";
  }
  return std::to_string(static_cast<unsigned>(status));
}

namespace {

struct OpenEvent {};
struct MessageEvent {
  std::vector<std::uint8_t> bytes;
  WebSocketHold hold;
};
// The peer's close frame has arrived; its close event follows once the connection has ended.
struct ClosingEvent {};
struct CloseEvent {
  WebSocketCloseStatus status;
  std::string reason;
};
struct ErrorEvent {
  std::string message;
};
using Event = std::variant<OpenEvent, MessageEvent, ClosingEvent, CloseEvent, ErrorEvent>;

// Wakes WaitForEvents whenever any socket queues an event.
struct Wake {
  std::mutex mutex;
  std::condition_variable cv;
  std::uint64_t pushes = 0;
};

Wake& GlobalWake() {
  static Wake wake;
  return wake;
}

// The one network thread: every socket's resolve, connect, handshakes, reads and writes run on it, so the
// sessions need no locks of their own beyond the event queue.
// Sessions alive anywhere (held by a socket or by a pending handler).
std::atomic<int> liveSessions{0};

class NetworkThread {
 public:
  static NetworkThread& Get() {
    static NetworkThread thread;
    return thread;
  }
  asio::io_context& Io() { return *io_; }

  ~NetworkThread() {
    work_.reset();
    io_->stop();
    if (thread_.joinable()) thread_.join();
    // A socket that outlives this (one destroyed after the process's statics) still needs the context's
    // services to tear its session down; at exit the context is then left to the process.
    if (liveSessions.load() > 0) (void)io_.release();
  }

 private:
  NetworkThread()
      : io_(std::make_unique<asio::io_context>()),
        work_(asio::make_work_guard(*io_)),
        thread_([this] { Run(); }) {}

  void Run() {
    for (;;) {
      try {
        io_->run();
        return;
      } catch (const std::exception& e) {
        Log::Exception("network thread: {}", e.what());
      } catch (...) {
        Log::Exception("network thread: unknown exception");
      }
    }
  }

  std::unique_ptr<asio::io_context> io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread thread_;
};

}  // namespace

struct WebSocketHold::Budget {
  explicit Budget(std::size_t limit) : limit(limit) {}

  // Network thread, after a message was counted and queued: true when the limit is reached, and the
  // reader then waits for Release to call `resume`; false when there is room to read on.
  bool Park() {
    std::lock_guard lock(mutex);
    if (held < limit) return false;
    waiting = true;
    return true;
  }
  void Charge(std::size_t n) {
    std::lock_guard lock(mutex);
    held += n;
  }
  void Release(std::size_t n) {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex);
      held -= std::min(n, held);
      if (waiting && held < limit) {
        waiting = false;
        wake = resume;
      }
    }
    if (wake) wake();
  }
  std::size_t Held() const {
    std::lock_guard lock(mutex);
    return held;
  }
  bool Waiting() const {
    std::lock_guard lock(mutex);
    return waiting;
  }
  void SetResume(std::function<void()> f) {
    std::lock_guard lock(mutex);
    resume = std::move(f);
  }

  const std::size_t limit;

 private:
  mutable std::mutex mutex;
  std::size_t held = 0;
  bool waiting = false;
  std::function<void()> resume;  // posts the next read to the network thread
};

WebSocketHold::WebSocketHold(std::shared_ptr<Budget> budget, std::size_t bytes)
    : budget_(std::move(budget)), bytes_(budget_ ? bytes : 0) {}

WebSocketHold::WebSocketHold(WebSocketHold&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

WebSocketHold& WebSocketHold::operator=(WebSocketHold&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

WebSocketHold WebSocketHold::Split(std::size_t n) {
  n = std::min(n, bytes_);
  bytes_ -= n;
  return WebSocketHold(budget_, n);
}

void WebSocketHold::Merge(WebSocketHold&& other) {
  if (!other.budget_) return;
  if (!budget_) {
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  } else if (budget_ == other.budget_) {
    bytes_ += std::exchange(other.bytes_, 0);
    other.budget_.reset();
  } else {
    other.Release();
  }
}

void WebSocketHold::Charge(std::size_t n) {
  if (!budget_) return;
  budget_->Charge(n);
  bytes_ += n;
}

void WebSocketHold::Release() {
  if (budget_ && bytes_ > 0) budget_->Release(bytes_);
  bytes_ = 0;
  budget_.reset();
}

struct WebSocket::Endpoint {
  std::mutex mutex;
  std::vector<Event> events;   // guarded by mutex
  bool detached = false;       // guarded by mutex; written on the main thread only
  WebSocket* owner = nullptr;  // main thread only
  // The state as the handlers have seen it (ReadyState). Main thread only.
  WebSocketState shown = WebSocketState::Connecting;
  std::shared_ptr<WebSocketHold::Budget> budget;

  // Network thread. Queues `event` and moves `state` to `to` in one step under the lock, so that whoever
  // sees the new state and then looks at the queue finds the event there. Events of a detached socket are
  // dropped (the state still moves).
  void Push(Event event, std::atomic<WebSocketState>& state, WebSocketState to) {
    {
      std::lock_guard lock(mutex);
      state = to;
      if (detached) return;
      events.push_back(std::move(event));
    }
    Notify();
  }
  // As Push, only when the state is still `from`; false (nothing queued) otherwise.
  bool PushIf(Event event, std::atomic<WebSocketState>& state, WebSocketState from, WebSocketState to) {
    {
      std::lock_guard lock(mutex);
      if (!state.compare_exchange_strong(from, to)) return false;
      if (detached) return true;
      events.push_back(std::move(event));
    }
    Notify();
    return true;
  }
  void Push(Event event) {
    {
      std::lock_guard lock(mutex);
      if (detached) return;
      events.push_back(std::move(event));
    }
    Notify();
  }

  static void Notify() {
    Wake& wake = GlobalWake();
    {
      std::lock_guard lock(wake.mutex);
      ++wake.pushes;
    }
    wake.cv.notify_all();
  }
};

class WebSocket::Session {
 public:
  virtual ~Session() = default;
  // Main thread: each posts its work to the network thread.
  virtual void Start() = 0;
  virtual void Send(std::vector<std::uint8_t> message) = 0;
  virtual void Close() = 0;
  virtual void Abort() = 0;

  std::atomic<WebSocketState> state{WebSocketState::Connecting};
};

namespace {

std::vector<std::weak_ptr<WebSocket::Endpoint>>& Registry() {
  static std::vector<std::weak_ptr<WebSocket::Endpoint>> registry;
  return registry;
}

// The TCP layer under every WebSocket stream. The closing handshake ends with a teardown that waits for
// the peer to end its side of TCP; a peer that never does would hold the connection (and its close or
// error event) forever, so the teardown of this layer gives up after `closeLimit` and drops the socket.
class TcpLayer : public beast::tcp_stream {
 public:
  using beast::tcp_stream::tcp_stream;
  std::chrono::steady_clock::duration closeLimit = std::chrono::seconds(10);
};

// Reads and discards until the peer ends TCP or the limit passes, then closes the socket. It always
// completes without an error of its own: the operation that asked for it reports why the connection ended.
class BoundedTeardown {
 public:
  BoundedTeardown(TcpLayer& layer, beast::role_type role)
      : layer_(layer), role_(role), scratch_(std::make_unique<std::array<char, 2048>>()) {}

  template <class Self>
  void operator()(Self& self, boost::system::error_code ec = {}, std::size_t = 0) {
    boost::system::error_code ignored;
    BOOST_ASIO_CORO_REENTER(coroutine_) {
      layer_.expires_after(layer_.closeLimit);
      if (role_ == beast::role_type::server) layer_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      do {
        // The operation resumes in the handler it moved into: `self` is that handler again by then.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        BOOST_ASIO_CORO_YIELD layer_.async_read_some(asio::buffer(*scratch_), std::move(self));
      } while (!ec);
      if (role_ == beast::role_type::client) layer_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      layer_.socket().close(ignored);
      self.complete({});
    }
  }

 private:
  TcpLayer& layer_;
  beast::role_type role_;
  std::unique_ptr<std::array<char, 2048>> scratch_;
  asio::coroutine coroutine_;
};

// The TLS shutdown (close_notify both ways) within the same limit, then the socket is closed.
class BoundedTlsTeardown {
 public:
  explicit BoundedTlsTeardown(beast::ssl_stream<TcpLayer>& stream) : stream_(stream) {}

  template <class Self>
  void operator()(Self& self, boost::system::error_code = {}) {
    boost::system::error_code ignored;
    BOOST_ASIO_CORO_REENTER(coroutine_) {
      beast::get_lowest_layer(stream_).expires_after(beast::get_lowest_layer(stream_).closeLimit);
      // As above: the operation resumes in the handler it moved into.
      // NOLINTNEXTLINE(bugprone-use-after-move)
      BOOST_ASIO_CORO_YIELD stream_.async_shutdown(std::move(self));
      beast::get_lowest_layer(stream_).socket().close(ignored);
      self.complete({});
    }
  }

 private:
  beast::ssl_stream<TcpLayer>& stream_;
  asio::coroutine coroutine_;
};

// Found by argument-dependent look-up from the WebSocket stream, in place of the unbounded teardowns.
template <class Handler>
auto async_teardown(beast::role_type role, TcpLayer& layer, Handler&& handler) {
  return asio::async_compose<Handler, void(boost::system::error_code)>(BoundedTeardown(layer, role), handler,
                                                                       layer);
}
template <class Handler>
auto async_teardown(beast::role_type, beast::ssl_stream<TcpLayer>& stream, Handler&& handler) {
  return asio::async_compose<Handler, void(boost::system::error_code)>(BoundedTlsTeardown(stream), handler,
                                                                       stream);
}

template <bool Tls>
using StreamOf =
    std::conditional_t<Tls, websocket::stream<beast::ssl_stream<TcpLayer>>, websocket::stream<TcpLayer>>;

struct NoTls {};

template <bool Tls>
auto MakeTlsContext(const WebSocketOptions& options) {
  if constexpr (Tls) {
    ssl::context context(ssl::context::tls_client);
    context.set_default_verify_paths();
    if (!options.extraTrustPem.empty()) {
      boost::system::error_code ec;
      context.add_certificate_authority(asio::buffer(options.extraTrustPem), ec);
      if (ec)
        throw ArgumentError("WebSocket: the extra trusted certificates cannot be read: " + ec.message());
    }
    context.set_verify_mode(ssl::verify_peer);
    return context;
  } else {
    return NoTls{};
  }
}

template <bool Tls>
class SessionOf final : public WebSocket::Session, public std::enable_shared_from_this<SessionOf<Tls>> {
 public:
  SessionOf(std::shared_ptr<WebSocket::Endpoint> endpoint, WebSocketUrl url, const WebSocketOptions& options)
      : endpoint_(std::move(endpoint)),
        url_(std::move(url)),
        options_(options),
        io_(NetworkThread::Get().Io()),
        resolver_(io_),
        deadline_(io_),
        tls_(MakeTlsContext<Tls>(options)),
        ws_(MakeStream()),
        budget_(endpoint_->budget) {
    ++liveSessions;
    beast::get_lowest_layer(ws_).closeLimit =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(options_.connectTimeout);
  }
  ~SessionOf() override { --liveSessions; }

  void Start() override {
    std::weak_ptr<SessionOf> weak = this->shared_from_this();
    asio::io_context* io = &io_;
    budget_->SetResume([weak, io] {
      if (auto self = weak.lock()) asio::post(*io, [self] { self->ResumeRead(); });
    });
    asio::post(io_, [self = this->shared_from_this()] { self->DoResolve(); });
  }

  void Send(std::vector<std::uint8_t> message) override {
    asio::post(io_, [self = this->shared_from_this(), message = std::move(message)]() mutable {
      self->DoSend(std::move(message));
    });
  }

  void Close() override {
    WebSocketState expected = WebSocketState::Open;
    if (state.compare_exchange_strong(expected, WebSocketState::Closing)) {
      asio::post(io_, [self = this->shared_from_this()] { self->DoClose(); });
    } else if (expected == WebSocketState::Connecting) {
      Abort();
    }
  }

  void Abort() override {
    state = WebSocketState::Closed;
    asio::post(io_, [self = this->shared_from_this()] { self->DoAbort(); });
  }

 private:
  StreamOf<Tls> MakeStream() {
    if constexpr (Tls)
      return StreamOf<Tls>(io_, tls_);
    else
      return StreamOf<Tls>(io_);
  }

  // ---- network thread from here on ----

  void DoResolve() {
    if (finished_) return;
    deadline_.expires_after(options_.connectTimeout);
    deadline_.async_wait([self = this->shared_from_this()](const boost::system::error_code& ec) {
      if (ec != asio::error::operation_aborted) self->OnDeadline();
    });
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            beast::bind_front_handler(&SessionOf::OnResolve, this->shared_from_this()));
  }

  void OnDeadline() {
    if (finished_ || state != WebSocketState::Connecting) return;
    Fail("connect timed out");
  }

  void OnResolve(const boost::system::error_code& ec, tcp::resolver::results_type results) {
    if (finished_) return;
    if (ec) return Fail(ec.message());
    beast::get_lowest_layer(ws_).async_connect(
        results, beast::bind_front_handler(&SessionOf::OnConnect, this->shared_from_this()));
  }

  void OnConnect(const boost::system::error_code& ec, const tcp::endpoint&) {
    if (finished_) return;
    if (ec) return Fail(ec.message());
    // Requests are small and answered at once: do not hold them back to fill a segment.
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (Tls) {
      auto& tls = ws_.next_layer();
      if (!IsIpLiteral(url_.host) && !SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str()))
        return Fail("TLS: cannot set the server name");
      tls.set_verify_mode(ssl::verify_peer);
      tls.set_verify_callback(ssl::host_name_verification(url_.host));
      tls.async_handshake(ssl::stream_base::client,
                          beast::bind_front_handler(&SessionOf::OnTlsHandshake, this->shared_from_this()));
    } else {
      DoHandshake();
    }
  }

  void OnTlsHandshake(const boost::system::error_code& ec) {
    if (finished_) return;
    if (ec) return Fail(ec.message());
    DoHandshake();
  }

  void DoHandshake() {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(options_.connectTimeout);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(options_.maxMessageSize);
    ws_.binary(true);
    // The read that got the peer's close frame goes on with the closing handshake; meanwhile the socket
    // reads as Closing, so nothing more is sent into it.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind != websocket::frame_type::close) return;
      peerClosing_ = true;
      endpoint_->PushIf(ClosingEvent{}, state, WebSocketState::Open, WebSocketState::Closing);
    });
    const std::string host = UrlHost(url_.host) + ":" + std::to_string(url_.port);
    ws_.async_handshake(host, url_.target,
                        beast::bind_front_handler(&SessionOf::OnHandshake, this->shared_from_this()));
  }

  void OnHandshake(const boost::system::error_code& ec) {
    if (finished_) return;
    if (ec) return Fail(ec.message());
    deadline_.cancel();
    if (!endpoint_->PushIf(OpenEvent{}, state, WebSocketState::Connecting, WebSocketState::Open)) return;
    DoRead();
  }

  void DoRead() {
    ws_.async_read(buffer_, beast::bind_front_handler(&SessionOf::OnRead, this->shared_from_this()));
  }

  void OnRead(const boost::system::error_code& ec, std::size_t) {
    if (finished_) return;
    if (ec == websocket::error::closed) return Finish(PeerClose());
    if (ec == asio::error::operation_aborted && closeRequested_)
      return Finish(CloseEvent{WebSocketCloseStatus::Normal, {}});
    if (ec) return Fail(ec.message());
    const auto data = buffer_.cdata();
    const auto* begin = static_cast<const std::uint8_t*>(data.data());
    const std::span<const std::uint8_t> bytes(begin, data.size());
    const std::size_t cost =
        options_.costOf ? options_.costOf(bytes) : bytes.size() + WebSocketHold::kEventCost;
    // Counted before it is queued, so the handler's release always finds it counted; the decision to wait
    // comes after, so whoever sees the reader waiting finds the message queued.
    budget_->Charge(cost);
    endpoint_->Push(
        MessageEvent{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), WebSocketHold(budget_, cost)});
    buffer_.consume(buffer_.size());
    if (budget_->Park())
      readParked_ = true;  // what is held must be released first: the peer's sending stalls in TCP
    else
      DoRead();
  }

  void ResumeRead() {
    if (!readParked_) return;
    readParked_ = false;
    if (!finished_) DoRead();
  }

  void DoSend(std::vector<std::uint8_t> message) {
    // Sent before Close was called, it goes before our close frame; after the peer's close frame (its
    // close event follows) nothing is sent.
    if (finished_ || closeRequested_ || peerClosing_) return;
    outbox_.push_back(std::move(message));
    if (!writing_) DoWrite();
  }

  void DoWrite() {
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()),
                    beast::bind_front_handler(&SessionOf::OnWrite, this->shared_from_this()));
  }

  void OnWrite(const boost::system::error_code& ec, std::size_t) {
    writing_ = false;
    outbox_.pop_front();  // the message just written: kept until here, whatever happened meanwhile
    if (finished_) return;
    if (ec) return Fail(ec.message());
    if (closeRequested_) return StartClose();
    if (!outbox_.empty()) DoWrite();
  }

  void DoClose() {
    if (finished_ || closeRequested_) return;
    closeRequested_ = true;
    // The whole closing gets the limit, also the wait for a message still being written.
    deadline_.expires_after(options_.connectTimeout);
    deadline_.async_wait([self = this->shared_from_this()](const boost::system::error_code& ec) {
      if (ec != asio::error::operation_aborted && !self->finished_) self->Fail("close timed out");
    });
    // What waits is dropped. A message being written goes out whole first: the stream would put the close
    // frame between its fragments.
    outbox_.erase(outbox_.begin() + (writing_ ? 1 : 0), outbox_.end());
    if (!writing_) StartClose();
  }

  void StartClose() {
    ws_.async_close(websocket::close_code::normal,
                    beast::bind_front_handler(&SessionOf::OnClosed, this->shared_from_this()));
  }

  void OnClosed(const boost::system::error_code& ec) {
    if (finished_) return;
    // A pending read reports the end of a clean closing handshake; only a failed one is reported here,
    // or a clean one while the reading waited for room.
    if (ec) return Fail(ec.message());
    if (readParked_) Finish(PeerClose());
  }

  // The close event for the close frame the peer sent.
  CloseEvent PeerClose() {
    const websocket::close_reason& reason = ws_.reason();
    const auto code = static_cast<std::uint16_t>(reason.code);
    const WebSocketCloseStatus status =
        code == 0 ? WebSocketCloseStatus::NoStatus : static_cast<WebSocketCloseStatus>(code);
    return CloseEvent{status, std::string(reason.reason.c_str())};
  }

  void DoAbort() {
    aborted_ = true;
    finished_ = true;
    Shutdown();
  }

  void Fail(const std::string& message) {
    if (finished_) return;
    finished_ = true;
    Shutdown();
    endpoint_->Push(ErrorEvent{message}, state, WebSocketState::Closed);
  }

  void Finish(CloseEvent event) {
    if (finished_) return;
    finished_ = true;
    deadline_.cancel();
    endpoint_->Push(std::move(event), state, WebSocketState::Closed);
  }

  void Shutdown() {
    deadline_.cancel();
    resolver_.cancel();
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  std::shared_ptr<WebSocket::Endpoint> endpoint_;
  WebSocketUrl url_;
  WebSocketOptions options_;
  asio::io_context& io_;
  tcp::resolver resolver_;
  asio::steady_timer deadline_;
  std::conditional_t<Tls, ssl::context, NoTls> tls_;  // before ws_, which refers to it
  StreamOf<Tls> ws_;
  beast::flat_buffer buffer_;
  std::shared_ptr<WebSocketHold::Budget> budget_;
  std::deque<std::vector<std::uint8_t>> outbox_;
  bool writing_ = false;
  bool readParked_ = false;   // no read outstanding until held bytes are released
  bool peerClosing_ = false;  // the peer's close frame has arrived
  bool closeRequested_ = false;
  bool finished_ = false;  // a terminal event was queued, or the socket was aborted
  bool aborted_ = false;
};

// Drives the dispatch once per frame from a kept object of its own.
class WebSocketDispatcher : public Component {
  ZR5_TYPE(WebSocketDispatcher, Component, "Engine.WebSocketDispatcher")

 public:
  void OnUpdate() override { WebSocket::DispatchEvents(); }
};

void EnsureDispatcher() {
  static Handle<WebSocketDispatcher> dispatcher;
  if (dispatcher || Engine::Get().IsQuitting()) return;
  SceneObject* host = SceneObject::Create("(websocket dispatcher)");
  KeepAcrossLoads(host);
  dispatcher = host->AddComponent<WebSocketDispatcher>();
}

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

WebSocket::WebSocket(const std::string& url, WebSocketOptions options)
    : url_(url), endpoint_(std::make_shared<Endpoint>()) {
  endpoint_->budget = std::make_shared<WebSocketHold::Budget>(options.maxHeldBytes);
  std::optional<WebSocketUrl> parsed = ParseWebSocketUrl(url);
  if (!parsed) throw ArgumentError("WebSocket: not a ws:// or wss:// URL: " + url);
  if (parsed->secure)
    session_ = std::make_shared<SessionOf<true>>(endpoint_, std::move(*parsed), options);
  else
    session_ = std::make_shared<SessionOf<false>>(endpoint_, std::move(*parsed), options);
  endpoint_->owner = this;
  Registry().push_back(endpoint_);
  EnsureDispatcher();
}

WebSocket::~WebSocket() {
  {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->detached = true;
    endpoint_->events.clear();
  }
  endpoint_->owner = nullptr;
  std::erase_if(Registry(), [this](const std::weak_ptr<Endpoint>& e) {
    auto locked = e.lock();
    return !locked || locked == endpoint_;
  });
  if (connectCalled_) session_->Close();
}

void WebSocket::Connect() {
  if (connectCalled_) return;
  connectCalled_ = true;
  session_->Start();
}

bool WebSocket::Send(std::vector<std::uint8_t> message) {
  if (ReadyState() != WebSocketState::Open) return false;
  session_->Send(std::move(message));
  return true;
}

void WebSocket::Close() {
  WebSocketState& shown = endpoint_->shown;
  if (!connectCalled_) {
    session_->state = WebSocketState::Closed;
    shown = WebSocketState::Closed;
    return;
  }
  if (shown == WebSocketState::Connecting) {
    // The handlers never saw it open: nothing of it reaches them, also if it opened meanwhile.
    {
      std::lock_guard lock(endpoint_->mutex);
      endpoint_->detached = true;
      endpoint_->events.clear();
    }
    shown = WebSocketState::Closed;
  } else if (shown == WebSocketState::Open) {
    shown = WebSocketState::Closing;
  }
  session_->Close();
}

WebSocketState WebSocket::ReadyState() const {
  return endpoint_->shown;
}

std::size_t WebSocket::HeldBytes() const {
  return endpoint_->budget->Held();
}

bool WebSocket::ReadingHeld() const {
  return endpoint_->budget->Waiting();
}

void WebSocket::DispatchEvents() {
  auto& registry = Registry();
  std::erase_if(registry, [](const std::weak_ptr<Endpoint>& e) { return e.expired(); });
  const auto snapshot = registry;
  for (const auto& weak : snapshot) {
    std::shared_ptr<Endpoint> endpoint = weak.lock();
    if (!endpoint) continue;
    std::vector<Event> events;
    {
      std::lock_guard lock(endpoint->mutex);
      events.swap(endpoint->events);
    }
    for (Event& event : events) {
      // A handler may destroy its socket; the rest of its events then go with it.
      WebSocket* socket = endpoint->owner;
      if (!socket) break;
      WebSocketState& shown = endpoint->shown;
      std::visit(Overloaded{
                     [&](OpenEvent&) {
                       shown = WebSocketState::Open;
                       if (auto f = socket->onOpen) f();
                     },
                     [&](MessageEvent& m) {
                       WebSocketMessage message{std::move(m.bytes), std::move(m.hold)};
                       if (auto f = socket->onMessage) f(message);
                     },
                     [&](ClosingEvent&) {
                       if (shown == WebSocketState::Open) shown = WebSocketState::Closing;
                     },
                     [&](CloseEvent& c) {
                       shown = WebSocketState::Closed;
                       if (auto f = socket->onClose) f(c.status, c.reason);
                     },
                     [&](ErrorEvent& e) {
                       shown = WebSocketState::Closed;
                       if (auto f = socket->onError) f(e.message);
                     },
                 },
                 event);
    }
  }
}

std::size_t WebSocket::PendingEvents() {
  std::size_t count = 0;
  for (const auto& weak : Registry())
    if (auto endpoint = weak.lock()) {
      std::lock_guard lock(endpoint->mutex);
      count += endpoint->events.size();
    }
  return count;
}

bool WebSocket::WaitForEvents(std::chrono::milliseconds limit) {
  Wake& wake = GlobalWake();
  std::unique_lock lock(wake.mutex);
  const std::uint64_t seen = wake.pushes;
  lock.unlock();
  if (PendingEvents() > 0) return true;
  lock.lock();
  return wake.cv.wait_for(lock, limit, [&] { return wake.pushes != seen; });
}

}  // namespace engine::net
