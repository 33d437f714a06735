#pragma once
// The simple web request: a GET of a whole resource into memory, as text or bytes, that the main thread
// polls once per frame (IsDone, Progress, Error). http and https go through the HTTP layer; packaged-content
// ("jar:file://<package>!/assets/...") and "file://" URLs are read from their files, below the package and
// data folders only.
//
//   auto request = engine::WebRequest::Get(url);
//   co_await engine::WaitUntil{[request] { return request->IsDone(); }};   // or co_await request
//   if (request->Error().empty()) Use(request->Text());

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

class WebRequest {
 public:
  // Starts the fetch at once on a thread of its own. The body is capped at HttpSettings::maxInMemoryBytes.
  static std::shared_ptr<WebRequest> Get(std::string url);

  // Aborts a fetch still running and waits for its thread.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }
  bool IsDone() const { return done_; }
  // The failure, empty while running and after success.
  std::string Error() const;
  // The HTTP status of the response (0 for local files and failures before a response).
  int StatusCode() const;
  // The fraction received, 0 to 1; 0 while the length is unknown, 1 when done.
  float Progress() const;
  // The body, once done without error (empty otherwise).
  std::vector<std::uint8_t> Bytes() const;
  std::string Text() const;

  // Ends the fetch; it is done with the error "Request aborted".
  void Abort();
  // Blocks until done or until `timeout` passes; true when done. For callers off the frame loop.
  bool Wait(std::chrono::milliseconds timeout) const;

 private:
  explicit WebRequest(std::string url);
  void Run();
  void FetchHttp();
  void FetchLocal();
  void Finish(std::string error);

  const std::string url_;
  mutable std::mutex mutex_;
  mutable std::condition_variable doneChanged_;
  std::shared_ptr<HttpRequest> http_;
  std::vector<std::uint8_t> body_;
  std::string error_;
  int status_ = 0;
  std::int64_t expected_ = -1;
  std::atomic<std::int64_t> received_{0};
  std::atomic<bool> aborted_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace engine
