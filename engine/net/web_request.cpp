#include "engine/net/web_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/net/http.h"
#include "engine/core/text.h"
#include "engine/net/local_url.h"

namespace engine {
namespace {

bool IsHttpUrl(std::string_view url) {
  const std::string scheme = AsciiLower(url.substr(0, url.find(':')));
  return scheme == "http" || scheme == "https";
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
  request->thread_ = std::thread([raw = request.get()] { raw->Run(); });
  return request;
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

WebRequest::~WebRequest() {
  Abort();
  if (thread_.joinable()) thread_.join();
}

std::string WebRequest::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

int WebRequest::StatusCode() const {
  std::lock_guard lock(mutex_);
  return status_;
}

float WebRequest::Progress() const {
  if (done_) return 1.0f;
  std::lock_guard lock(mutex_);
  if (expected_ <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(received_) / static_cast<double>(expected_)));
}

std::vector<std::uint8_t> WebRequest::Bytes() const {
  if (!done_) return {};
  std::lock_guard lock(mutex_);
  return error_.empty() ? body_ : std::vector<std::uint8_t>{};
}

std::string WebRequest::Text() const {
  std::vector<std::uint8_t> bytes = Bytes();
  return std::string(bytes.begin(), bytes.end());
}

void WebRequest::Abort() {
  aborted_ = true;
  std::lock_guard lock(mutex_);
  if (http_) http_->Abort();
}

bool WebRequest::Wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return doneChanged_.wait_for(lock, timeout, [&] { return done_.load(); });
}

void WebRequest::Run() {
  try {
    if (IsHttpUrl(url_)) {
      FetchHttp();
    } else if (LocalUrl::IsLocal(url_)) {
      FetchLocal();
    } else {
      throw ArgumentError(fmt::format("Unsupported URL: {}", url_));
    }
    Finish(aborted_ ? "Request aborted" : "");
  } catch (const HttpError& e) {
    Finish(e.Kind() == HttpErrorKind::RequestCanceled ? "Request aborted" : e.what());
  } catch (const std::exception& e) {
    Finish(aborted_ ? "Request aborted" : e.what());
  }
}

void WebRequest::FetchHttp() {
  auto request = std::make_shared<HttpRequest>(url_);
  const std::int64_t cap = Http::Settings().maxInMemoryBytes;
  request->SetMaxBodyBytes(cap);
  {
    std::lock_guard lock(mutex_);
    http_ = request;
  }
  if (aborted_) request->Abort();
  std::unique_ptr<HttpResponse> response;
  try {
    response = request->GetResponse();
  } catch (const HttpError& e) {
    std::lock_guard lock(mutex_);
    status_ = e.StatusCode().value_or(0);
    throw;
  }
  std::int64_t length = response->ContentLength();
  {
    std::lock_guard lock(mutex_);
    status_ = response->StatusCode();
    expected_ = length;
  }
  std::vector<std::uint8_t> body;
  // The announced length is within the cap (the HTTP layer refused it otherwise).
  if (length > 0) body.reserve(static_cast<std::size_t>(length));
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (std::size_t n = response->Read(buffer)) {
    body.insert(body.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    received_ += static_cast<std::int64_t>(n);
  }
  if (response->EndedEarly()) {
    throw HttpError(HttpErrorKind::ReceiveFailure,
                    fmt::format("The connection closed after {} of {} bytes", body.size(), length));
  }
  std::lock_guard lock(mutex_);
  body_ = std::move(body);
}

void WebRequest::FetchLocal() {
  std::filesystem::path path = LocalUrl::ToPath(url_);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) throw IoError(fmt::format("Cannot read {}: {}", path.string(), ec.message()));
  if (static_cast<std::int64_t>(size) > Http::Settings().maxInMemoryBytes) {
    throw IoError(fmt::format("{} is larger than the limit of {} bytes", path.string(),
                              Http::Settings().maxInMemoryBytes));
  }
  {
    std::lock_guard lock(mutex_);
    expected_ = static_cast<std::int64_t>(size);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> body(size);
  if (!in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(size))) {
    throw IoError(fmt::format("Cannot read {}", path.string()));
  }
  received_ = static_cast<std::int64_t>(size);
  std::lock_guard lock(mutex_);
  body_ = std::move(body);
}

void WebRequest::Finish(std::string error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
  if (!error_.empty()) body_.clear();
  http_.reset();
  done_ = true;
  doneChanged_.notify_all();
}

}  // namespace engine
