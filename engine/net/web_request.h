#pragma once
// The simple web request: a GET of a whole resource into memory, as text or bytes, that the main thread
// polls once per frame (IsDone, Progress, Error). http and https are started exchanges of the HTTP layer
// (engine/net/http.h), run on its one HTTP thread beside every other, so a request never waits behind the
// work-item pool's downloads and needs no thread of its own; packaged-content
// ("jar:file://<package>!/assets/...") and "file://" URLs are read from their files on the same thread,
// below the package and data folders only.
//
//   auto request = engine::WebRequest::Get(url);
//   co_await engine::WaitUntil{[request] { return request->IsDone(); }};   // or co_await request
//   if (request->Error().empty()) Use(request->Text());

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class WebRequest {
 public:
  // Starts the fetch at once. The body is capped at HttpSettings::maxInMemoryBytes. A URL of any other
  // scheme is done at once with an error.
  static std::shared_ptr<WebRequest> Get(std::string url);

  // Aborts a fetch still running, without waiting for it: what it still delivers goes nowhere.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }
  bool IsDone() const;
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
  // What the HTTP thread fills in; it holds it weakly, so a request that is gone takes nothing more.
  struct State;

  explicit WebRequest(std::string url);

  const std::string url_;
  std::shared_ptr<State> state_;
};

}  // namespace engine
