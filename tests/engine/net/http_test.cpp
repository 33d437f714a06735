/*
 * Runs the HTTP client against a scripted local server and checks what a caller sees in replies,
 * errors, limits and timeouts. A request is used in one of two ways: GetResponse blocks and hands
 * back a response to read from, or Start returns at once and reports head, body and end through
 * handlers on the HTTP thread. The Exchange class gathers those reports under a lock, and tests
 * call its WaitDone before judging the outcome. Settings are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/log/log.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"
#include "support/test_certificates.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using zr5::test::ContentOptions;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::ServeContent;

// Makes text in which misplaced or repeated data shows up. The step of 7 runs through all 26
// letters, and i / 251 shifts the cycle by one letter every 251 bytes: byte 251 is 'q', where the
// plain cycle would give 'p'.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

// Reads until Read returns 0, which happens at a proper end and also when the connection is cut,
// so callers check EndedEarly to tell them apart. An HttpError thrown while reading passes through
// to the caller.
std::string ReadAll(HttpResponse& response, std::size_t bufferSize = 1000) {
  std::vector<std::uint8_t> buffer(bufferSize);
  std::string body;
  while (std::size_t n = response.Read(buffer)) body.append(buffer.begin(), buffer.begin() + n);
  return body;
}

// Turns a thrown HttpError into its kind so that tests can compare it. If nothing is thrown it
// records a failure and returns UnknownError to let the test go on; exceptions of other types pass
// through.
HttpErrorKind KindOfFailure(const std::function<void()>& action) {
  try {
    action();
  } catch (const HttpError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no HttpError";
  return HttpErrorKind::UnknownError;
}

class HttpTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so changed limits and timeouts do not leak
  // into the next test.
  void TearDown() override { Http::ResetSettings(); }
};

TEST_F(HttpTest, GetFromAnOffsetSendsRangeAndStreamsTheRest) {
  const std::string content = Pattern(100000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });

  auto request = std::make_shared<HttpRequest>(server.Url("/file.bin"));
  request->SetRangeFrom(1048);
  auto response = request->GetResponse();
  EXPECT_EQ(response->StatusCode(), 206);
  // The length is that of the part being sent, 98952 bytes, not of the whole file; the total
  // appears only in Content-Range.
  EXPECT_EQ(response->ContentLength(), 100000 - 1048);
  // The lower-case name shows that header lookup ignores case.
  EXPECT_EQ(response->Header("accept-ranges"), "bytes");
  EXPECT_EQ(response->Header("Content-Range"), "bytes 1048-99999/100000");
  EXPECT_EQ(ReadAll(*response, 2048), content.substr(1048));
  EXPECT_FALSE(response->EndedEarly());
  // The range is left open at the end, so the client need not know the size of the file.
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=1048-");
}

TEST_F(HttpTest, HeadGivesTheLengthOrMinusOne) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/sized") {
      x.Respond(200, "0123456789");
    } else {
      // Sends a head without a Content-Length, which the client reports as -1.
      x.SendHead(200, {});
    }
  });
  for (auto [path, length] : {std::pair{"/sized", 10}, std::pair{"/unsized", -1}}) {
    auto request = std::make_shared<HttpRequest>(server.Url(path));
    request->SetMethod("HEAD");
    auto response = request->GetResponse();
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(response->ContentLength(), length) << path;
    // A reply to HEAD carries no body, so reading ends at once although the first path announced
    // 10 bytes.
    EXPECT_EQ(ReadAll(*response), "");
  }
  EXPECT_EQ(server.Requests().at(0).method, "HEAD");
}

TEST_F(HttpTest, ErrorStatusesThrowWithStatusAndHeaders) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(404, "missing", {{"X-Reason", "gone"}}); });
  auto request = std::make_shared<HttpRequest>(server.Url("/nothing"));
  try {
    request->GetResponse();
    // Reached only if GetResponse did not throw; without it the test would pass silently.
    FAIL() << "no error";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.Kind(), HttpErrorKind::ProtocolError);
    EXPECT_EQ(e.StatusCode(), 404);
    ASSERT_FALSE(e.Headers().empty());
    EXPECT_NE(std::string(e.what()).find("404"), std::string::npos);
  }
}

TEST_F(HttpTest, AnErrorStatusTakenAsAResponseHasItsBodyWithinTheCap) {
  HttpTestServer server([](HttpExchange& x) {
    x.Respond(500, x.Request().target == "/long" ? std::string(5000, 'x') : "<html>oops</html>");
  });
  auto request = std::make_shared<HttpRequest>(server.Url("/page"));
  // With this set, a 500 comes back as an ordinary response instead of being thrown as a
  // ProtocolError.
  request->SetErrorStatusIsResponse(true);
  auto response = request->GetResponse();
  EXPECT_EQ(response->StatusCode(), 500);
  EXPECT_EQ(ReadAll(*response), "<html>oops</html>");

  auto longPage = std::make_shared<HttpRequest>(server.Url("/long"));
  longPage->SetErrorStatusIsResponse(true);
  longPage->SetMaxBodyBytes(4000);
  // The cap covers error pages too: 5000 bytes against 4000 is refused by GetResponse itself,
  // before the caller gets a response.
  EXPECT_EQ(KindOfFailure([&] { longPage->GetResponse(); }), HttpErrorKind::LengthLimitExceeded);
}

TEST_F(HttpTest, ABodyCutShortEndsWithEndedEarly) {
  HttpTestServer server([](HttpExchange& x) {
    // Announces 100 bytes but sends 40 and drops the connection, so the client can tell that the
    // end came too soon.
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody(std::string(40, 'x'));
    x.Drop();
  });
  auto response = std::make_shared<HttpRequest>(server.Url())->GetResponse();
  EXPECT_EQ(response->ContentLength(), 100);
  // The bytes that did arrive are delivered and no error is thrown. A caller that skips EndedEarly
  // would take them for the whole body.
  EXPECT_EQ(ReadAll(*response).size(), 40u);
  EXPECT_TRUE(response->EndedEarly());
}

// Views of the response's own buffer: each holds the bytes at its place in the body until the next read,
// also across the pauses of a body far larger than what is buffered ahead, and mixed with copying reads.
TEST_F(HttpTest, ReadSomeLendsTheBodyWithoutCopyingItUntilTheNextRead) {
  const std::string content = Pattern((3 << 20) + 17);
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Request().target == "/cut") {
      x.SendHead(200, {{"Content-Length", "100"}});
      x.SendBody(content.substr(0, 40));
      x.Drop();
      return;
    }
    ServeContent(x, content);
  });
  auto response = std::make_shared<HttpRequest>(server.Url("/file.bin"))->GetResponse();
  std::size_t at = 0;
  std::vector<std::uint8_t> copied(3000);
  for (int i = 0; at < content.size(); ++i) {
    // Every seventh read copies 3000 bytes and the others borrow up to 2048, so both kinds must
    // advance one common position in the body.
    if (i % 7 == 6) {
      const std::size_t n = response->Read(copied);
      ASSERT_GT(n, 0u);
      // ASSERT ends the test at the first mismatch; going on from a wrong position would only add
      // more failures.
      ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(copied.data()), n), content.substr(at, n));
      at += n;
      continue;
    }
    const std::span<const std::uint8_t> view = response->ReadSome(2048);
    ASSERT_FALSE(view.empty()) << at;
    ASSERT_LE(view.size(), 2048u);
    // The pause comes between taking the view and comparing it, so data arriving meanwhile must
    // not disturb the borrowed bytes.
    if (i % 50 == 0) std::this_thread::sleep_for(1ms);  // the server runs ahead and the transfer pauses
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(view.data()), view.size()),
              content.substr(at, view.size()))
        << at;
    at += view.size();
  }
  EXPECT_TRUE(response->ReadSome(2048).empty());
  EXPECT_FALSE(response->EndedEarly());

  auto cut = std::make_shared<HttpRequest>(server.Url("/cut"))->GetResponse();
  std::string body;
  while (true) {
    const auto view = cut->ReadSome(16);
    // An empty view marks the end both for a complete body and for one cut short; EndedEarly below
    // tells which it was.
    if (view.empty()) break;
    body.append(reinterpret_cast<const char*>(view.data()), view.size());
  }
  EXPECT_EQ(body, content.substr(0, 40));
  EXPECT_TRUE(cut->EndedEarly());
}

TEST_F(HttpTest, AbortEndsAStalledReadFromAnotherThread) {
  HttpTestServer server([](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody("abc");
    // Keeps the connection open without sending more, so the second read can end only through the
    // abort or a timeout.
    x.Stall();
  });
  auto request = std::make_shared<HttpRequest>(server.Url());
  auto response = request->GetResponse();
  std::vector<std::uint8_t> buffer(100);
  // Read returns what has arrived, 3 bytes, and does not wait to fill the buffer of 100.
  EXPECT_EQ(response->Read(buffer), 3u);
  std::thread aborter([&] {
    // Gives the main thread time to be blocked inside Read, which is the situation under test.
    std::this_thread::sleep_for(50ms);
    request->Abort();
  });
  EXPECT_EQ(KindOfFailure([&] { response->Read(buffer); }), HttpErrorKind::RequestCanceled);
  // The thread uses the request through a reference to this function's local, so it must finish
  // before the function returns.
  aborter.join();
}

TEST_F(HttpTest, BodyCapRefusesLongLengthsAtOnceAndLongBodiesWhileReading) {
  const std::string content = Pattern(5000);
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Request().target == "/announced") {
      ServeContent(x, content);
    } else {
      // Without an announced length the client cannot refuse up front and has to count the bytes
      // as they come.
      ServeContent(x, content, ContentOptions{.sendLength = false});
    }
  });
  auto announced = std::make_shared<HttpRequest>(server.Url("/announced"));
  announced->SetMaxBodyBytes(4000);
  // The announced 5000 exceeds the cap, so GetResponse fails before there is a body to read.
  EXPECT_EQ(KindOfFailure([&] { announced->GetResponse(); }), HttpErrorKind::LengthLimitExceeded);

  // Copies the current settings and changes one field, so the other limits keep their values. This
  // cap then applies to a request that sets none of its own.
  HttpSettings settings = Http::Settings();
  settings.maxBodyBytes = 4000;
  Http::SetSettings(settings);
  auto unannounced = std::make_shared<HttpRequest>(server.Url("/unannounced"));
  auto response = unannounced->GetResponse();
  EXPECT_EQ(response->ContentLength(), -1);
  // The head was accepted with an unknown length, so the error surfaces only while the body is
  // being read.
  EXPECT_EQ(KindOfFailure([&] { ReadAll(*response); }), HttpErrorKind::LengthLimitExceeded);
}

TEST_F(HttpTest, SilentAndSlowServersTimeOut) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/silent") {
      x.Stall();
      return;
    }
    x.SendHead(200, {{"Content-Length", "1000"}});
    x.Trickle(std::string(1000, 'x'), 1, 50ms);
  });
  HttpSettings settings = Http::Settings();
  // Fewer than 100 bytes per second for a whole second ends the transfer. A silent server stays
  // below that from the start.
  settings.lowSpeedTime = 1s;
  settings.lowSpeedBytesPerSecond = 100;
  Http::SetSettings(settings);
  // No response head at all: the low-speed limit ends the wait.
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url("/silent"))->GetResponse(); }),
            HttpErrorKind::Timeout);

  // The total limit is shorter than the low-speed time of 1 s, so it is the one that strikes here.
  settings.totalTimeout = 300ms;
  Http::SetSettings(settings);
  // The head arrives promptly, so GetResponse succeeds and the timeout shows up in the read that
  // follows.
  auto response = std::make_shared<HttpRequest>(server.Url("/slow"))->GetResponse();
  EXPECT_EQ(KindOfFailure([&] { ReadAll(*response); }), HttpErrorKind::Timeout);
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreSpokenAlsoThroughRedirects) {
  HttpTestServer server([&](HttpExchange& x) {
    const std::string& target = x.Request().target;
    if (target == "/to-file") {
      // The first request is plain HTTP and allowed, so the refusal must come when the redirect is
      // followed.
      x.Respond(302, "", {{"Location", "file:///etc/hostname"}});
    } else if (target == "/to-http") {
      // A relative Location, which has to be resolved against the address of the request.
      x.Respond(302, "", {{"Location", "/landing"}});
    } else {
      x.Respond(200, "landed");
    }
  });
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url("/to-file"))->GetResponse(); }),
            HttpErrorKind::UnsupportedProtocol);
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
    EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(url)->GetResponse(); }),
              HttpErrorKind::UnsupportedProtocol)
        << url;
  }
  auto response = std::make_shared<HttpRequest>(server.Url("/to-http"))->GetResponse();
  EXPECT_EQ(response->StatusCode(), 200);
  EXPECT_EQ(ReadAll(*response), "landed");
  // The effective address is the one reached after the redirect, not the one first asked for.
  EXPECT_EQ(response->EffectiveUrl(), server.Url("/landing"));
}

TEST_F(HttpTest, HeadersCannotCarryLineBreaksAndOnlyGetAndHeadAreMethods) {
  HttpRequest request("http://127.0.0.1/");
  // A line break in a value would end the header line and turn the rest into a header of its own,
  // so SetHeader throws.
  EXPECT_THROW(request.SetHeader("X-Name", "a\r\nInjected: yes"), ArgumentError);
  EXPECT_THROW(request.SetHeader("X\nName", "a"), ArgumentError);
  EXPECT_THROW(request.SetMethod("DELETE"), NotSupportedError);
  request.SetHeader("range", "bytes=1-");
  request.SetRangeFrom(5);
  // SetRangeFrom replaces the range set by hand, although that one used a lower-case name: names
  // match without regard to case, and a single value remains.
  EXPECT_EQ(request.Header("Range"), "bytes=5-");
}

TEST_F(HttpTest, TheConnectionLimitPerServerHoldsFurtherRequestsBack) {
  HttpTestServer server([&](HttpExchange& x) { x.Respond(200, "ok"); });
  HttpSettings settings = Http::Settings();
  settings.maxConnectionsPerServer = 1;
  Http::SetSettings(settings);

  // This response is neither read nor closed yet, so it keeps the server's single connection
  // occupied.
  auto first = std::make_shared<HttpRequest>(server.Url("/1"))->GetResponse();
  // GetResponse blocks while the limit is reached, so the second request needs a thread of its own
  // for the test to go on.
  auto second = std::async(std::launch::async, [&] {
    auto response = std::make_shared<HttpRequest>(server.Url("/2"))->GetResponse();
    return ReadAll(*response);
  });
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  // The server has seen just the first request, so the second is held back in the client and not
  // merely answered late.
  EXPECT_EQ(server.RequestCount(), 1u);
  // Closing gives the connection up without reading the body, which lets the waiting request go
  // out.
  first->Close();
  EXPECT_EQ(second.get(), "ok");

  // Raising the limit lets requests run side by side.
  Http::RaiseConnectionLimit(2);
  EXPECT_EQ(Http::Settings().maxConnectionsPerServer, 2);
  auto a = std::make_shared<HttpRequest>(server.Url("/a"))->GetResponse();
  // Made on the same thread while the first response is still open; with a limit of 1 this call
  // would have nobody to free the connection for it.
  auto b = std::make_shared<HttpRequest>(server.Url("/b"))->GetResponse();
  EXPECT_EQ(ReadAll(*a) + ReadAll(*b), "okok");
}

// What a started exchange reports, gathered on the HTTP thread and waited for by the test.
class Exchange {
 public:
  // The optional onHead decides whether the exchange goes on; when it is empty the head is
  // accepted.
  explicit Exchange(std::function<bool(const HttpHead&)> onHead = {}) : onHead_(std::move(onHead)) {}

  // The handlers hold a pointer to this object, so it must stay alive and in place until onDone
  // has run.
  HttpHandlers Handlers() {
    HttpHandlers handlers;
    handlers.onHead = [this](const HttpHead& head) {
      std::lock_guard lock(mutex_);
      events_.push_back("head " + std::to_string(head.status) + " " + std::to_string(head.contentLength));
      // Called with mutex_ held, so the callback must not use this object's own getters:
      // std::mutex is not recursive and would deadlock.
      return onHead_ ? onHead_(head) : true;
    };
    handlers.onBody = [this](std::span<const std::uint8_t> bytes) {
      std::lock_guard lock(mutex_);
      // Successive pieces are recorded as one "body" entry, so the event list does not depend on
      // how the network split the data.
      if (events_.empty() || events_.back() != "body") events_.push_back("body");
      body_.append(bytes.begin(), bytes.end());
      return true;
    };
    handlers.onDone = [this](const std::optional<HttpError>& error) {
      std::lock_guard lock(mutex_);
      events_.push_back("done");
      error_ = error;
      thread_ = std::this_thread::get_id();
      // Set last and under the same lock, so a waiter that sees it true also sees the final error
      // and thread.
      done_ = true;
      // Notifies while the lock is still held. The woken waiter cannot return, and the test cannot
      // destroy the condition variable, before this call is over.
      changed_.notify_all();
    };
    return handlers;
  }

  // Waits for the end; a bounded wait only so that a fault fails the test instead of hanging it.
  bool WaitDone() {
    std::unique_lock lock(mutex_);
    // The predicate covers both an exchange that finished before the wait began and a spurious
    // wake-up. The result is false if 20 s pass without onDone.
    return changed_.wait_for(lock, 20s, [&] { return done_; });
  }
  // Returns a copy made under the lock, as the other getters do, so the caller can inspect it
  // while the HTTP thread goes on.
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::string Body() const {
    std::lock_guard lock(mutex_);
    return body_;
  }
  std::optional<HttpError> Error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  std::thread::id Thread() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  std::function<bool(const HttpHead&)> onHead_;
  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::string body_;
  std::optional<HttpError> error_;
  std::thread::id thread_;
  // Not set back to false anywhere, so one object serves one exchange.
  bool done_ = false;
};

TEST_F(HttpTest, AStartedExchangeReportsItsHeadBodyAndEndInOrder) {
  const std::string content = Pattern(300000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });
  auto request = std::make_shared<HttpRequest>(server.Url("/file"));
  request->SetRangeFrom(1000);
  Exchange exchange;
  request->Start(exchange.Handlers());
  ASSERT_TRUE(exchange.WaitDone());
  EXPECT_EQ(exchange.Error(), std::nullopt);
  // The length is 300000 - 1000 = 299000 and the status is 206, as for a blocking ranged request.
  EXPECT_EQ(exchange.Events(), (std::vector<std::string>{"head 206 299000", "body", "done"}));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 299000 bytes.
  EXPECT_TRUE(exchange.Body() == content.substr(1000));
  EXPECT_NE(exchange.Thread(), std::this_thread::get_id());
  // A second Start is a usage error and throws in the caller, unlike transfer errors, which arrive
  // through onDone.
  EXPECT_THROW(request->Start(exchange.Handlers()), HttpError) << "a request is sent once";
}

// A started exchange ends with the error a reading caller would have seen.
TEST_F(HttpTest, AStartedExchangeEndsWithTheErrorsOfAReadingCaller) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/missing") return x.Respond(404, "missing", {{"X-Reason", "gone"}});
    if (x.Request().target == "/long") return x.Respond(200, std::string(5000, 'l'));
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody(std::string(40, 'x'));
    x.Drop();
  });
  // The events show when the error struck. A 404 and an announced length over the cap end the
  // exchange without a head event. The cut body is reported after its head and first bytes as
  // ReceiveFailure, where a blocking reader gets a quiet end and EndedEarly.
  const struct {
    std::string url;
    HttpErrorKind kind;
    std::optional<int> status;
    std::vector<std::string> events;
  } cases[] = {
      {server.Url("/missing"), HttpErrorKind::ProtocolError, 404, {"done"}},
      {server.Url("/long"), HttpErrorKind::LengthLimitExceeded, std::nullopt, {"done"}},
      {server.Url("/cut"), HttpErrorKind::ReceiveFailure, std::nullopt, {"head 200 100", "body", "done"}},
      {"ftp://127.0.0.1/x", HttpErrorKind::UnsupportedProtocol, std::nullopt, {"done"}},
  };
  for (const auto& c : cases) {
    auto request = std::make_shared<HttpRequest>(c.url);
    // Applies to every row but matters only for the 5000 byte body; the others stay well below it.
    request->SetMaxBodyBytes(4000);
    Exchange exchange;
    request->Start(exchange.Handlers());
    ASSERT_TRUE(exchange.WaitDone()) << c.url;
    // ASSERT, because the checks below dereference the optional.
    ASSERT_TRUE(exchange.Error()) << c.url;
    EXPECT_EQ(exchange.Error()->Kind(), c.kind) << c.url << ": " << exchange.Error()->what();
    EXPECT_EQ(exchange.Error()->StatusCode(), c.status) << c.url;
    EXPECT_EQ(exchange.Events(), c.events) << c.url;
  }
}

TEST_F(HttpTest, AStartedExchangeTakingErrorStatusesAsResponsesHandsOnTheirBodyWithinTheCap) {
  HttpTestServer server([](HttpExchange& x) {
    x.Respond(500, x.Request().target == "/long" ? std::string(5000, 'x') : "<html>oops</html>");
  });
  auto request = std::make_shared<HttpRequest>(server.Url("/page"));
  request->SetErrorStatusIsResponse(true);
  Exchange page;
  request->Start(page.Handlers());
  ASSERT_TRUE(page.WaitDone());
  EXPECT_EQ(page.Error(), std::nullopt);
  // Unlike the 404 in the test above, this error status yields a head and a body; 17 is the length
  // of the page.
  EXPECT_EQ(page.Events(), (std::vector<std::string>{"head 500 17", "body", "done"}));
  EXPECT_EQ(page.Body(), "<html>oops</html>");

  auto longPage = std::make_shared<HttpRequest>(server.Url("/long"));
  longPage->SetErrorStatusIsResponse(true);
  longPage->SetMaxBodyBytes(4000);
  Exchange refused;
  longPage->Start(refused.Handlers());
  ASSERT_TRUE(refused.WaitDone());
  ASSERT_TRUE(refused.Error());
  EXPECT_EQ(refused.Error()->Kind(), HttpErrorKind::LengthLimitExceeded);
}

TEST_F(HttpTest, AbortOrAHandlerEndsAStartedExchange) {
  HttpTestServer server([](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody("abc");
    x.Stall();
  });
  // Aborted while the server stalls, and aborted before it was even sent.
  for (const bool early : {false, true}) {
    auto request = std::make_shared<HttpRequest>(server.Url());
    // New in each pass, because a promise can be fulfilled only once.
    std::promise<void> headIn;
    Exchange exchange([&](const HttpHead&) {
      headIn.set_value();
      return true;
    });
    // An abort before Start must be remembered: Start still returns normally, and the cancellation
    // arrives through onDone.
    if (early) request->Abort();
    request->Start(exchange.Handlers());
    if (!early) {
      // Waits until the head is in, so the abort hits an exchange that is really under way.
      ASSERT_EQ(headIn.get_future().wait_for(20s), std::future_status::ready);
      request->Abort();
    }
    ASSERT_TRUE(exchange.WaitDone());
    ASSERT_TRUE(exchange.Error());
    EXPECT_EQ(exchange.Error()->Kind(), HttpErrorKind::RequestCanceled);
    // Only the last event is fixed, since the first bytes of the body may or may not have been
    // handed on before the abort.
    EXPECT_EQ(exchange.Events().back(), "done");
  }
  // A head handler that has what it wants ends the exchange before any body.
  auto request = std::make_shared<HttpRequest>(server.Url());
  Exchange exchange([](const HttpHead&) { return false; });
  request->Start(exchange.Handlers());
  ASSERT_TRUE(exchange.WaitDone());
  EXPECT_EQ(exchange.Error()->Kind(), HttpErrorKind::RequestCanceled);
  // The head is recorded before the callback answers, and no body follows its refusal.
  EXPECT_EQ(exchange.Events(), (std::vector<std::string>{"head 200 100", "done"}));
  // One that throws is logged and ends it the same way.
  LogCapture log;
  auto throwing = std::make_shared<HttpRequest>(server.Url());
  // The exception leaves onHead while the lock is held; lock_guard releases it on the way out, so
  // onDone can still take it.
  Exchange thrown([](const HttpHead&) -> bool { throw std::runtime_error("handler broke"); });
  throwing->Start(thrown.Handlers());
  ASSERT_TRUE(thrown.WaitDone());
  EXPECT_EQ(thrown.Error()->Kind(), HttpErrorKind::RequestCanceled);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "handler broke"));
}

// Started exchanges need no thread of their own and none waits behind another: eight answers that the
// server holds back until all eight requests are in can only come when all eight run at once.
TEST_F(HttpTest, StartedExchangesRunSideBySideOnTheOneHttpThread) {
  constexpr int kCount = 8;
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  HttpTestServer server([&](HttpExchange& x) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    // Holds each reply until eight requests have arrived. If they never do, the server answers 500
    // after 20 s, so the test fails instead of hanging.
    if (!arrived.wait_for(lock, 20s, [&] { return waiting >= kCount; })) return x.Respond(500);
    // Released before replying so that the other server threads can wake and answer as well.
    lock.unlock();
    x.Respond(200, x.Request().target);
  });
  // With a lower limit some requests would be held back in the client, and the eight the server
  // waits for would never be in together.
  Http::RaiseConnectionLimit(kCount);
  // Held by pointer because the handlers keep the address of each Exchange, which must not change
  // when the vector grows.
  std::vector<std::unique_ptr<Exchange>> exchanges;
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (int i = 0; i < kCount; ++i) {
    exchanges.push_back(std::make_unique<Exchange>());
    requests.push_back(std::make_shared<HttpRequest>(server.Url("/" + std::to_string(i))));
    requests.back()->Start(exchanges.back()->Handlers());
  }
  std::set<std::thread::id> threads;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(exchanges[i]->WaitDone());
    EXPECT_EQ(exchanges[i]->Error(), std::nullopt) << i;
    EXPECT_EQ(exchanges[i]->Body(), "/" + std::to_string(i));
    threads.insert(exchanges[i]->Thread());
  }
  // A set of size 1 means that all eight exchanges ended on the same thread, and the next line
  // shows it is not the test's.
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));

  // Tasks run on the same thread, in order.
  std::promise<std::vector<std::thread::id>> ran;
  auto ids = std::make_shared<std::vector<std::thread::id>>();
  // Both tasks append without a lock, which is sound only because they run one after the other on
  // a single thread.
  Http::RunOnHttpThread([ids] { ids->push_back(std::this_thread::get_id()); });
  Http::RunOnHttpThread([ids, &ran] {
    ids->push_back(std::this_thread::get_id());
    ran.set_value(*ids);
  });
  auto future = ran.get_future();
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  // Two equal entries show that the first task had already run when the second published the list,
  // and that both ran on the thread of the exchanges.
  EXPECT_EQ(future.get(), (std::vector<std::thread::id>{*threads.begin(), *threads.begin()}));
}

TEST_F(HttpTest, StatusNames) {
  EXPECT_EQ(HttpStatusName(206), "PartialContent");
  EXPECT_EQ(HttpStatusName(203), "NonAuthoritativeInformation");
  EXPECT_EQ(HttpStatusName(200), "OK");
  // A status without a known name comes back as its number, so the result is never empty for it.
  EXPECT_EQ(HttpStatusName(299), "299");
}

class HttpsTest : public HttpTest {
 protected:
  // Must be declared before certs_, whose initialiser writes into this folder; members are set up
  // in the order of declaration and destroyed in reverse.
  zr5::test::TempFolder folder_;
  zr5::test::TestCertificates certs_ = zr5::test::MakeTestCertificates(folder_.Path());
};

TEST_F(HttpsTest, ACertificateOfATrustedTestCaIsAccepted) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(200, "secure"); },
                        zr5::test::TlsFiles{certs_.serverCertificate, certs_.serverKey});
  // Unknown CA: refused.
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url())->GetResponse(); }),
            HttpErrorKind::TrustFailure);

  HttpSettings settings = Http::Settings();
  // Names the test CA as an additional one. The same server that was refused above is accepted
  // now, so this setting alone makes the difference.
  settings.extraCaFile = certs_.caCertificate.string();
  Http::SetSettings(settings);
  auto response = std::make_shared<HttpRequest>(server.Url())->GetResponse();
  EXPECT_EQ(ReadAll(*response), "secure");
}

TEST_F(HttpsTest, ASelfSignedCertificateIsRefused) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(200, "should not be read"); },
                        zr5::test::TlsFiles{certs_.selfSignedCertificate, certs_.selfSignedKey});
  HttpSettings settings = Http::Settings();
  // The test CA is set here as well, so the refusal comes from the certificate not being issued by
  // it, not from a missing setting.
  settings.extraCaFile = certs_.caCertificate.string();
  Http::SetSettings(settings);
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url())->GetResponse(); }),
            HttpErrorKind::TrustFailure);
}

}  // namespace
}  // namespace engine
