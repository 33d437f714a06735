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
//
//   auto parsed = engine::WebRequest::Get(url, [](std::span<const std::uint8_t> body) {
//     return std::any(Parse(body));      // on the HTTP thread
//   });
//   ...; std::any_cast<Parsed>(parsed->Result())

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class WebRequest {
 public:
  // Reads a whole body where it is received, off the main thread, so that a large reply costs the frame
  // loop only the taking of the result. It must be self-contained: what it needs is captured when the
  // request starts, never read from run-wide state. An exception it throws fails the request.
  using Reader = std::function<std::any(std::span<const std::uint8_t> body)>;

  // Starts the fetch at once. The body is capped at HttpSettings::maxInMemoryBytes. A URL of any other
  // scheme is done at once with an error. With a `reader`, the body is also read on the HTTP thread once it
  // is whole, and Result() holds what the reader made.
  static std::shared_ptr<WebRequest> Get(std::string url, Reader reader = {});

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
  // What the reader made of the body, once done without error; empty otherwise and without a reader.
  std::any Result() const;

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
