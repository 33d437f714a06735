#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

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

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

std::string ReadAll(HttpResponse& response, std::size_t bufferSize = 1000) {
  std::vector<std::uint8_t> buffer(bufferSize);
  std::string body;
  while (std::size_t n = response.Read(buffer)) body.append(buffer.begin(), buffer.begin() + n);
  return body;
}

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
  void TearDown() override { Http::ResetSettings(); }
};

TEST_F(HttpTest, GetFromAnOffsetSendsRangeAndStreamsTheRest) {
  const std::string content = Pattern(100000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });

  auto request = std::make_shared<HttpRequest>(server.Url("/file.bin"));
  request->SetRangeFrom(1048);
  auto response = request->GetResponse();
  EXPECT_EQ(response->StatusCode(), 206);
  EXPECT_EQ(response->ContentLength(), 100000 - 1048);
  EXPECT_EQ(response->Header("accept-ranges"), "bytes");
  EXPECT_EQ(response->Header("Content-Range"), "bytes 1048-99999/100000");
  EXPECT_EQ(ReadAll(*response, 2048), content.substr(1048));
  EXPECT_FALSE(response->EndedEarly());
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=1048-");
}

TEST_F(HttpTest, HeadGivesTheLengthOrMinusOne) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/sized") {
      x.Respond(200, "0123456789");
    } else {
      x.SendHead(200, {});
    }
  });
  for (auto [path, length] : {std::pair{"/sized", 10}, std::pair{"/unsized", -1}}) {
    auto request = std::make_shared<HttpRequest>(server.Url(path));
    request->SetMethod("HEAD");
    auto response = request->GetResponse();
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(response->ContentLength(), length) << path;
    EXPECT_EQ(ReadAll(*response), "");
  }
  EXPECT_EQ(server.Requests().at(0).method, "HEAD");
}

TEST_F(HttpTest, ErrorStatusesThrowWithStatusAndHeaders) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(404, "missing", {{"X-Reason", "gone"}}); });
  auto request = std::make_shared<HttpRequest>(server.Url("/nothing"));
  try {
    request->GetResponse();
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
  request->SetErrorStatusIsResponse(true);
  auto response = request->GetResponse();
  EXPECT_EQ(response->StatusCode(), 500);
  EXPECT_EQ(ReadAll(*response), "<html>oops</html>");

  auto longPage = std::make_shared<HttpRequest>(server.Url("/long"));
  longPage->SetErrorStatusIsResponse(true);
  longPage->SetMaxBodyBytes(4000);
  EXPECT_EQ(KindOfFailure([&] { longPage->GetResponse(); }), HttpErrorKind::LengthLimitExceeded);
}

TEST_F(HttpTest, ABodyCutShortEndsWithEndedEarly) {
  HttpTestServer server([](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody(std::string(40, 'x'));
    x.Drop();
  });
  auto response = std::make_shared<HttpRequest>(server.Url())->GetResponse();
  EXPECT_EQ(response->ContentLength(), 100);
  EXPECT_EQ(ReadAll(*response).size(), 40u);
  EXPECT_TRUE(response->EndedEarly());
}

TEST_F(HttpTest, AbortEndsAStalledReadFromAnotherThread) {
  HttpTestServer server([](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "100"}});
    x.SendBody("abc");
    x.Stall();
  });
  auto request = std::make_shared<HttpRequest>(server.Url());
  auto response = request->GetResponse();
  std::vector<std::uint8_t> buffer(100);
  EXPECT_EQ(response->Read(buffer), 3u);
  std::thread aborter([&] {
    std::this_thread::sleep_for(50ms);
    request->Abort();
  });
  EXPECT_EQ(KindOfFailure([&] { response->Read(buffer); }), HttpErrorKind::RequestCanceled);
  aborter.join();
}

TEST_F(HttpTest, BodyCapRefusesLongLengthsAtOnceAndLongBodiesWhileReading) {
  const std::string content = Pattern(5000);
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Request().target == "/announced") {
      ServeContent(x, content);
    } else {
      ServeContent(x, content, ContentOptions{.sendLength = false});
    }
  });
  auto announced = std::make_shared<HttpRequest>(server.Url("/announced"));
  announced->SetMaxBodyBytes(4000);
  EXPECT_EQ(KindOfFailure([&] { announced->GetResponse(); }), HttpErrorKind::LengthLimitExceeded);

  HttpSettings settings = Http::Settings();
  settings.maxBodyBytes = 4000;
  Http::SetSettings(settings);
  auto unannounced = std::make_shared<HttpRequest>(server.Url("/unannounced"));
  auto response = unannounced->GetResponse();
  EXPECT_EQ(response->ContentLength(), -1);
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
  settings.lowSpeedTime = 1s;
  settings.lowSpeedBytesPerSecond = 100;
  Http::SetSettings(settings);
  // No response head at all: the low-speed limit ends the wait.
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url("/silent"))->GetResponse(); }),
            HttpErrorKind::Timeout);

  settings.totalTimeout = 300ms;
  Http::SetSettings(settings);
  auto response = std::make_shared<HttpRequest>(server.Url("/slow"))->GetResponse();
  EXPECT_EQ(KindOfFailure([&] { ReadAll(*response); }), HttpErrorKind::Timeout);
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreSpokenAlsoThroughRedirects) {
  HttpTestServer server([&](HttpExchange& x) {
    const std::string& target = x.Request().target;
    if (target == "/to-file") {
      x.Respond(302, "", {{"Location", "file:///etc/hostname"}});
    } else if (target == "/to-http") {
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
  EXPECT_EQ(response->EffectiveUrl(), server.Url("/landing"));
}

TEST_F(HttpTest, HeadersCannotCarryLineBreaksAndOnlyGetAndHeadAreMethods) {
  HttpRequest request("http://127.0.0.1/");
  EXPECT_THROW(request.SetHeader("X-Name", "a\r\nInjected: yes"), ArgumentError);
  EXPECT_THROW(request.SetHeader("X\nName", "a"), ArgumentError);
  EXPECT_THROW(request.SetMethod("DELETE"), NotSupportedError);
  request.SetHeader("range", "bytes=1-");
  request.SetRangeFrom(5);
  EXPECT_EQ(request.Header("Range"), "bytes=5-");
}

TEST_F(HttpTest, TheConnectionLimitPerServerHoldsFurtherRequestsBack) {
  HttpTestServer server([&](HttpExchange& x) { x.Respond(200, "ok"); });
  HttpSettings settings = Http::Settings();
  settings.maxConnectionsPerServer = 1;
  Http::SetSettings(settings);

  auto first = std::make_shared<HttpRequest>(server.Url("/1"))->GetResponse();
  auto second = std::async(std::launch::async, [&] {
    auto response = std::make_shared<HttpRequest>(server.Url("/2"))->GetResponse();
    return ReadAll(*response);
  });
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  EXPECT_EQ(server.RequestCount(), 1u);
  first->Close();
  EXPECT_EQ(second.get(), "ok");

  // Raising the limit lets requests run side by side.
  Http::RaiseConnectionLimit(2);
  EXPECT_EQ(Http::Settings().maxConnectionsPerServer, 2);
  auto a = std::make_shared<HttpRequest>(server.Url("/a"))->GetResponse();
  auto b = std::make_shared<HttpRequest>(server.Url("/b"))->GetResponse();
  EXPECT_EQ(ReadAll(*a) + ReadAll(*b), "okok");
}

TEST_F(HttpTest, StatusNames) {
  EXPECT_EQ(HttpStatusName(206), "PartialContent");
  EXPECT_EQ(HttpStatusName(203), "NonAuthoritativeInformation");
  EXPECT_EQ(HttpStatusName(200), "OK");
  EXPECT_EQ(HttpStatusName(299), "299");
}

class HttpsTest : public HttpTest {
 protected:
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
  settings.extraCaFile = certs_.caCertificate.string();
  Http::SetSettings(settings);
  auto response = std::make_shared<HttpRequest>(server.Url())->GetResponse();
  EXPECT_EQ(ReadAll(*response), "secure");
}

TEST_F(HttpsTest, ASelfSignedCertificateIsRefused) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(200, "should not be read"); },
                        zr5::test::TlsFiles{certs_.selfSignedCertificate, certs_.selfSignedKey});
  HttpSettings settings = Http::Settings();
  settings.extraCaFile = certs_.caCertificate.string();
  Http::SetSettings(settings);
  EXPECT_EQ(KindOfFailure([&] { std::make_shared<HttpRequest>(server.Url())->GetResponse(); }),
            HttpErrorKind::TrustFailure);
}

}  // namespace
}  // namespace engine
