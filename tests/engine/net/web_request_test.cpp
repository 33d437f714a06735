#include "engine/net/web_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "engine/net/local_url.h"
#include "engine/platform/device.h"
#include "engine/thread/work_item_pool.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::TempPackage;

// Steps frames until the request is done, as a caller on the main thread would poll it.
void PollUntilDone(WebRequest& request) {
  for (int frame = 0; frame < 10000 && !request.IsDone(); ++frame) {
    Engine::Get().Step(0.001f);
    request.Wait(1ms);
  }
  ASSERT_TRUE(request.IsDone());
}

class WebRequestTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Http::ResetSettings();
    Engine::Reset();
  }
  TempPackage package_;
};

TEST_F(WebRequestTest, FetchesTextOverHttpAndReportsStatusAndProgress) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/text") {
      x.Respond(200, "hello over http");
    } else {
      x.Respond(404, "no");
    }
  });
  auto request = WebRequest::Get(server.Url("/text"));
  PollUntilDone(*request);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->Text(), "hello over http");
  EXPECT_EQ(request->StatusCode(), 200);
  EXPECT_EQ(request->Progress(), 1.0f);

  auto missing = WebRequest::Get(server.Url("/missing"));
  PollUntilDone(*missing);
  EXPECT_NE(missing->Error().find("404"), std::string::npos);
  EXPECT_EQ(missing->StatusCode(), 404);
  EXPECT_TRUE(missing->Bytes().empty());
}

TEST_F(WebRequestTest, BodiesOverTheInMemoryCapAreRefused) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(200, std::string(5000, 'x')); });
  HttpSettings settings = Http::Settings();
  settings.maxInMemoryBytes = 4096;
  Http::SetSettings(settings);
  auto request = WebRequest::Get(server.Url());
  PollUntilDone(*request);
  EXPECT_NE(request->Error().find("limit"), std::string::npos);
}

TEST_F(WebRequestTest, AbortEndsAStalledRequest) {
  HttpTestServer server([](HttpExchange& x) { x.Stall(); });
  auto request = WebRequest::Get(server.Url());
  EXPECT_FALSE(request->Wait(50ms));
  request->Abort();
  PollUntilDone(*request);
  EXPECT_EQ(request->Error(), "Request aborted");
}

// The work-item pool may be taken by downloads for minutes (a resumable download holds both workers): a
// simple web request, remote or local, never waits behind it.
TEST_F(WebRequestTest, ARequestDoesNotWaitBehindABusyWorkPool) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(200, "answered"); });
  package_.Folder().Write("package/assets/Android/version.txt", "12");
  auto pool = WorkItemPool::Shared();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto started = std::make_shared<std::latch>(2);
  for (int i = 0; i < 2; ++i) {
    pool->Queue([released, started] {
      started->count_down();
      released.wait_for(30s);
    });
  }
  started->wait();
  ASSERT_EQ(pool->RunningCount(), 2);

  auto remote = WebRequest::Get(server.Url("/text"));
  auto local =
      WebRequest::Get("jar:file://" + package_.PackagePath().string() + "!/assets/Android/version.txt");
  PollUntilDone(*remote);
  PollUntilDone(*local);
  EXPECT_EQ(remote->Text(), "answered");
  EXPECT_EQ(local->Text(), "12");
  EXPECT_EQ(pool->RunningCount(), 2) << "the pool was busy all along";
  release.set_value();
  EXPECT_TRUE(pool->WaitForIdle(30s));
}

// A request let go while its transfer runs neither waits for it nor takes anything from it afterwards.
TEST_F(WebRequestTest, ARequestLetGoMidTransferEndsItWithoutWaiting) {
  std::promise<void> headSent;
  HttpTestServer server([&](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "1000"}});
    x.SendBody("part");
    headSent.set_value();
    x.Stall();
  });
  auto request = WebRequest::Get(server.Url());
  ASSERT_EQ(headSent.get_future().wait_for(20s), std::future_status::ready);
  request.reset();
  // A later request to the same server shows the HTTP thread went on.
  HttpTestServer other([](HttpExchange& x) { x.Respond(200, "next"); });
  auto next = WebRequest::Get(other.Url());
  PollUntilDone(*next);
  EXPECT_EQ(next->Text(), "next");
}

TEST_F(WebRequestTest, ReadsPackagedAndDataFolderFiles) {
  package_.Folder().Write("package/assets/Android/version.txt", "12");
  package_.Folder().Write("persistent/zr5/config.txt", "[user]");
  const std::string packageDir = package_.PackagePath().string();
  const std::string dataDir = package_.PersistentPath().string();

  struct Case {
    std::string url;
    std::string text;
  };
  for (const Case& c : {Case{"jar:file://" + packageDir + "!/assets/Android/version.txt", "12"},
                        Case{"file://" + dataDir + "/zr5/config.txt", "[user]"},
                        Case{"file:///" + dataDir + "/zr5/config.txt", "[user]"}}) {
    auto request = WebRequest::Get(c.url);
    PollUntilDone(*request);
    EXPECT_EQ(request->Error(), "") << c.url;
    EXPECT_EQ(request->Text(), c.text) << c.url;
  }
}

TEST_F(WebRequestTest, AReaderReadsTheWholeBodyOffTheMainThreadAndTheMainThreadTakesItsResult) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/missing")
      x.Respond(404, "no");
    else
      x.Respond(200, std::string(300000, 'a') + "b");
  });
  package_.Folder().Write("persistent/zr5/list.txt", "local body");
  const std::thread::id main = std::this_thread::get_id();
  struct Made {
    std::size_t length = 0;
    char last = 0;
    bool offMain = false;
  };
  auto reader = [main](std::span<const std::uint8_t> body) {
    if (body.empty()) throw std::runtime_error("nothing to read");
    return std::any(Made{body.size(), static_cast<char>(body.back()), std::this_thread::get_id() != main});
  };
  const std::string local = "file://" + package_.PersistentPath().string() + "/zr5/list.txt";
  struct Case {
    std::string url;
    std::size_t length;
    char last;
  };
  for (const Case& c : {Case{server.Url("/big"), 300001, 'b'}, Case{local, 10, 'y'}}) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url, reader);
    PollUntilDone(*request);
    ASSERT_EQ(request->Error(), "");
    const Made made = std::any_cast<Made>(request->Result());
    EXPECT_EQ(made.length, c.length);
    EXPECT_EQ(made.last, c.last);
    EXPECT_TRUE(made.offMain) << "read where it was received";
    EXPECT_EQ(request->Text().size(), c.length) << "the body stays for the caller";
  }
  // A failed request has no result and the reader does not run; a reader that throws fails the request.
  auto missing = WebRequest::Get(server.Url("/missing"), [](std::span<const std::uint8_t>) -> std::any {
    ADD_FAILURE() << "read a failed body";
    return {};
  });
  PollUntilDone(*missing);
  EXPECT_NE(missing->Error(), "");
  EXPECT_FALSE(missing->Result().has_value());
  package_.Folder().Write("persistent/zr5/empty.txt", "");
  auto empty = WebRequest::Get("file://" + package_.PersistentPath().string() + "/zr5/empty.txt", reader);
  PollUntilDone(*empty);
  EXPECT_EQ(empty->Error(), "Cannot read the body: nothing to read");
  EXPECT_FALSE(empty->Result().has_value());
  // Without a reader, no result.
  auto plain = WebRequest::Get(local);
  PollUntilDone(*plain);
  EXPECT_FALSE(plain->Result().has_value());
}

// Holds the HTTP thread in a task until released, so that requests queue behind it.
class HttpThreadHold {
 public:
  HttpThreadHold() {
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> inside = entered->get_future();
    Http::RunOnHttpThread([entered, released = released_.get_future().share()] {
      entered->set_value();
      released.wait_for(30s);
    });
    EXPECT_EQ(inside.wait_for(20s), std::future_status::ready);
  }
  ~HttpThreadHold() { Release(); }
  void Release() {
    if (!done_) released_.set_value();
    done_ = true;
  }

 private:
  std::promise<void> released_;
  bool done_ = false;
};

// Runs the hook once at the start of the next Engine::Reset, before the HTTP thread is stopped (stop
// listeners run last registered first). Main thread.
std::function<void()>& AtNextResetStart() {
  static std::function<void()> hook;
  [[maybe_unused]] static const bool registered = (Engine::AddStopListener([] {
                                                     if (auto run = std::exchange(hook, {})) run();
                                                   }),
                                                   true);
  return hook;
}

// The folders a local request may read are those of the moment it was made: the HTTP thread reads no
// device facts, which the main thread may change or reset meanwhile.
TEST_F(WebRequestTest, ALocalRequestKeepsTheFoldersOfItsCreation) {
  package_.Folder().Write("package/assets/Android/version.txt", "12");
  const std::string url = "jar:file://" + package_.PackagePath().string() + "!/assets/Android/version.txt";
  HttpThreadHold hold;
  auto request = WebRequest::Get(url);
  DeviceFacts elsewhere;
  elsewhere.dataPath = (package_.Folder().Path() / "other-package").string();
  elsewhere.persistentDataPath = (package_.Folder().Path() / "other-data").string();
  Device::Set(elsewhere);
  hold.Release();
  PollUntilDone(*request);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->Text(), "12");
  // Made now, the same URL lies outside the folders.
  auto later = WebRequest::Get(url);
  PollUntilDone(*later);
  EXPECT_NE(later->Error(), "");
}

// A reset (a host restart does one) ends the run's transfers before it takes the run down: a local read
// queued on the HTTP thread is finished and a remote transfer on the wire is aborted, both before Reset
// returns, and the HTTP thread serves the next run.
TEST_F(WebRequestTest, AResetFinishesOrEndsTheRequestsInFlightFirst) {
  package_.Folder().Write("package/assets/Android/version.txt", "12");
  std::promise<void> received;
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Request().target == "/stall") {
      received.set_value();
      x.Stall();
    } else {
      x.Respond(200, "next run");
    }
  });
  auto remote = WebRequest::Get(server.Url("/stall"));
  ASSERT_EQ(received.get_future().wait_for(20s), std::future_status::ready);
  auto hold = std::make_shared<HttpThreadHold>();
  auto local =
      WebRequest::Get("jar:file://" + package_.PackagePath().string() + "!/assets/Android/version.txt");
  EXPECT_FALSE(local->IsDone());
  AtNextResetStart() = [hold] { hold->Release(); };
  Engine::Reset();
  EXPECT_TRUE(local->IsDone());
  EXPECT_EQ(local->Error(), "");
  EXPECT_EQ(local->Text(), "12");
  EXPECT_TRUE(remote->IsDone());
  EXPECT_EQ(remote->Error(), "Request aborted");

  auto next = WebRequest::Get(server.Url("/next"));
  PollUntilDone(*next);
  EXPECT_EQ(next->Text(), "next run");
}

TEST_F(WebRequestTest, RefusesLocalFilesOutsideThePackageAndDataFolders) {
  auto outside = package_.Folder().Write("elsewhere/secret.txt", "secret");
  std::filesystem::create_symlink(outside, package_.PackagePath() / "assets-link");
  const std::string packageDir = package_.PackagePath().string();
  for (const std::string& url :
       {std::string("file:///etc/hostname"), "file://" + outside.string(),
        "jar:file://" + packageDir + "!/assets/../../elsewhere/secret.txt",
        "jar:file://" + packageDir + "!/assets-link", std::string("jar:file:///etc!/hostname"),
        std::string("ftp://127.0.0.1/x")}) {
    auto request = WebRequest::Get(url);
    PollUntilDone(*request);
    EXPECT_FALSE(request->Error().empty()) << url;
    EXPECT_TRUE(request->Bytes().empty()) << url;
  }
  EXPECT_THROW(LocalUrl::ToPath("file:///etc/hostname"), ArgumentError);
  EXPECT_EQ(LocalUrl::ToPath("jar:file://" + packageDir + "!/assets/a.txt"),
            std::filesystem::weakly_canonical(package_.PackagePath() / "assets/a.txt"));
}

}  // namespace
}  // namespace engine
