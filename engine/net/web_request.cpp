/*
 * Fetches a resource into memory through a state block shared by the polling object and the
 * callbacks on the HTTP thread. Get picks the route by scheme: an HTTP exchange whose handlers
 * fill the state, a file read posted as a task, or an immediate failure. Successful routes pass
 * through Succeed, which runs the optional reader, and every route ends in Finish, which sets the
 * done flag once. The getters return body and result only after that flag, so callers see them
 * complete or empty.
 */
#include "engine/net/web_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/core/text.h"
#include "engine/net/http.h"
#include "engine/net/local_url.h"

namespace engine {

// The mutex guards the plain fields that both sides touch. The atomics let IsDone poll without a
// lock and let Abort raise its flag while the HTTP thread is busy.
struct WebRequest::State {
  mutable std::mutex mutex;
  mutable std::condition_variable doneChanged;
  std::shared_ptr<HttpRequest> http;
  std::vector<std::uint8_t> body;
  Reader reader;  // the HTTP thread's
  std::any result;
  std::string error;
  int status = 0;
  std::int64_t expected = -1;
  std::atomic<std::int64_t> received{0};
  std::atomic<bool> aborted{false};
  std::atomic<bool> done{false};

  void Finish(std::string failure) {
    std::lock_guard lock(mutex);
    // The first outcome stands: a later call changes neither error nor result.
    if (done) return;
    error = std::move(failure);
    if (!error.empty()) {
      // A failure drops what had arrived, so a partial body takes no memory for as long as the
      // request is kept.
      body.clear();
      result.reset();
    }
    http.reset();
    // Set after error, body and result are final and under the mutex, so a getter that sees it and
    // then locks reads the finished values, and Wait cannot miss the notification.
    done = true;
    doneChanged.notify_all();
  }

  // The HTTP thread, once the whole body is in: the reader's result, or the failure it threw. Only this
  // thread writes the body and the result until the request is done.
  void Succeed() {
    if (aborted) return Finish("Request aborted");
    if (!reader) return Finish("");
    std::any made;
    try {
      // Runs without the mutex, so a long parse does not hold up Progress or Error on the polling
      // thread.
      made = reader(body);
    } catch (const std::exception& e) {
      return Finish(fmt::format("Cannot read the body: {}", e.what()));
    }
    {
      // The lock ends with this block because Finish takes the same mutex, which is not recursive.
      std::lock_guard lock(mutex);
      result = std::move(made);
    }
    // An abort that arrives while the reader runs still wins: Finish then clears the result just
    // stored.
    Finish(aborted ? "Request aborted" : "");
  }

  // The HTTP thread: the whole file, for a local URL below the folders and within the cap taken when the
  // request was made.
  void ReadLocal(const std::string& url, const LocalRoots& roots, std::int64_t cap) {
    if (aborted) return Finish("Request aborted");
    try {
      const std::filesystem::path path = LocalUrl::ToPath(url, roots);
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      if (ec) throw IoError(fmt::format("Cannot read {}: {}", path.string(), ec.message()));
      // The size is checked before the buffer is allocated, so a file over the cap costs no
      // memory.
      if (static_cast<std::int64_t>(size) > cap)
        throw IoError(fmt::format("{} is larger than the limit of {} bytes", path.string(), cap));
      {
        std::lock_guard lock(mutex);
        expected = static_cast<std::int64_t>(size);
      }
      std::ifstream in(path, std::ios::binary);
      std::vector<std::uint8_t> bytes(size);
      if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw IoError(fmt::format("Cannot read {}", path.string()));
      received = static_cast<std::int64_t>(size);
      {
        std::lock_guard lock(mutex);
        // The file is read into a local buffer first and only moved in under the lock, which is
        // therefore held briefly however large the file is.
        body = std::move(bytes);
      }
      Succeed();
    } catch (const std::exception& e) {
      Finish(aborted ? "Request aborted" : e.what());
    }
  }
};

namespace {

bool IsHttpUrl(std::string_view url) {
  const std::string scheme = AsciiLower(url.substr(0, url.find(':')));
  return scheme == "http" || scheme == "https";
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Reader reader) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
  const std::shared_ptr<State>& state = request->state_;
  state->reader = std::move(reader);
  // The callbacks hold the state weakly: once the request is gone, lock() gives null, the handlers
  // return false and the exchange ends.
  const std::weak_ptr<State> weak = state;
  const std::string& address = request->url_;
  if (IsHttpUrl(address)) {
    auto http = std::make_shared<HttpRequest>(address);
    http->SetMaxBodyBytes(Http::Settings().maxInMemoryBytes);
    {
      std::lock_guard lock(state->mutex);
      // Stored before Start, since the exchange may finish on the HTTP thread at once; stored
      // later, the pointer would be put back after Finish had cleared it.
      state->http = http;
    }
    HttpHandlers handlers;
    handlers.onHead = [weak](const HttpHead& head) {
      const std::shared_ptr<State> s = weak.lock();
      if (!s) return false;
      std::lock_guard lock(s->mutex);
      s->status = head.status;
      // -1 when the length is unknown; Progress then stays at 0 until done.
      s->expected = head.contentLength;
      // The announced length is within the cap (the HTTP layer refused it otherwise).
      if (head.contentLength > 0) s->body.reserve(static_cast<std::size_t>(head.contentLength));
      return true;
    };
    handlers.onBody = [weak](std::span<const std::uint8_t> bytes) {
      const std::shared_ptr<State> s = weak.lock();
      if (!s) return false;
      std::lock_guard lock(s->mutex);
      s->body.insert(s->body.end(), bytes.begin(), bytes.end());
      s->received += static_cast<std::int64_t>(bytes.size());
      return true;
    };
    handlers.onDone = [weak](const std::optional<HttpError>& error) {
      const std::shared_ptr<State> s = weak.lock();
      if (!s) return;
      if (!error) return s->Succeed();
      // A failure that came with a response, such as a 404, keeps its status for StatusCode.
      if (error->StatusCode()) {
        std::lock_guard lock(s->mutex);
        s->status = *error->StatusCode();
      }
      s->Finish(error->Kind() == HttpErrorKind::RequestCanceled ? "Request aborted" : error->what());
    };
    http->Start(std::move(handlers));
  } else if (LocalUrl::IsLocal(address)) {
    Http::RunOnHttpThread(
        [weak, address, roots = LocalUrl::Roots(), cap = Http::Settings().maxInMemoryBytes] {
          if (const std::shared_ptr<State> s = weak.lock()) s->ReadLocal(address, roots, cap);
        });
  } else {
    // Finished before the request is returned, so the caller finds it done on the first poll.
    state->Finish(fmt::format("Unsupported URL: {}", address));
  }
  return request;
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)), state_(std::make_shared<State>()) {}

WebRequest::~WebRequest() {
  Abort();
}

bool WebRequest::IsDone() const {
  return state_->done;
}

std::string WebRequest::Error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

int WebRequest::StatusCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

float WebRequest::Progress() const {
  if (state_->done) return 1.0f;
  std::lock_guard lock(state_->mutex);
  // Zero is caught along with -1, which avoids a division by zero for an empty body. With 512 of
  // 2048 bytes in, the result is 0.25.
  if (state_->expected <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(state_->received) /
                                           static_cast<double>(state_->expected)));
}

std::vector<std::uint8_t> WebRequest::Bytes() const {
  if (!state_->done) return {};
  std::lock_guard lock(state_->mutex);
  // Returns a copy on each call, so a caller that needs a large body more than once should keep
  // it.
  return state_->error.empty() ? state_->body : std::vector<std::uint8_t>{};
}

std::any WebRequest::Result() const {
  if (!state_->done) return {};
  std::lock_guard lock(state_->mutex);
  return state_->error.empty() ? state_->result : std::any();
}

std::string WebRequest::Text() const {
  std::vector<std::uint8_t> bytes = Bytes();
  return std::string(bytes.begin(), bytes.end());
}

void WebRequest::Abort() {
  // The flag comes first, because a local read has no exchange to end and learns of the abort from
  // it alone, before the read starts and around the reader.
  state_->aborted = true;
  std::shared_ptr<HttpRequest> http;
  {
    std::lock_guard lock(state_->mutex);
    // The pointer is copied and called outside the lock, since ending the exchange leads to
    // handlers that take this mutex. The copy also keeps the exchange alive if Finish drops its
    // own meanwhile.
    http = state_->http;
  }
  if (http) http->Abort();
}

bool WebRequest::Wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // The condition is tested before waiting and after every wake-up, so a finished request returns
  // true at once and a spurious wake-up goes back to waiting.
  return state_->doneChanged.wait_for(lock, timeout, [&] { return state_->done.load(); });
}

}  // namespace engine
