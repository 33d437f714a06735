#include "network/account/center_server_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "foundation/md5.h"
#include "foundation/recording_notices.h"
#include "foundation/user_config.h"
#include "network/platform/sdk_interface.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"

namespace {

using engine::Engine;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;

constexpr const char* kTestKey = "test-signing-key-24chars";
constexpr const char* kActivity = "com.zr5.client.MainActivity";

// Steps frames of `dt` until `done` holds (bounded by frames and by real time spent on the server).
bool StepUntil(const std::function<bool()>& done, float dt = 0.0f, int frames = 200000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; i < frames && std::chrono::steady_clock::now() < deadline; ++i) {
    if (done()) return true;
    Engine::Get().Step(dt);
    std::this_thread::yield();
  }
  return done();
}

class CenterServerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CenterServerManager::AccountSignKey = kTestKey;
    auto& android = engine::AndroidDouble::Get();
    android.DefineClass(kActivity);
    android.DefineStaticObject(kActivity, "currentActivity", "activity");
    android.DefineMethod("activity", "getIMEI",
                         [](const auto&, const auto&) { return engine::BridgeValue{std::string("imei-7")}; });
    android.DefineMethod("activity", "updateGame",
                         [](const auto&, const auto&) { return engine::BridgeValue{}; });
  }
  void TearDown() override {
    Engine::Reset();
    engine::AndroidDouble::Reset();
    SDKInterface::ResetInstance();
  }

  // Sends one request and collects what its completion receives.
  CenterServerManager* Send(const std::string& url) {
    CenterServerManager* manager = CenterServerManager::Instance();
    manager->HttpRequest(
        url, "a=1", [this](const std::string& text) { received.push_back(text); }, 0);
    return manager;
  }
  zr5::test::TempPackage package;
  zr5::test::RecordedNotices notices{{"VERSION_ERROR", "update!"}};
  std::vector<std::string> received;
};

TEST_F(CenterServerManagerTest, InstanceLivesOnAKeptObjectAndTakesTheConfiguredAddresses) {
  Config::User_Config::sdk_server_url = "http://account.test/api.php";
  Config::User_Config::cdn_server_url = "";
  CenterServerManager* manager = CenterServerManager::Instance();
  EXPECT_EQ(CenterServerManager::Instance(), manager);
  engine::SceneObject* host = engine::SceneObject::Find("(csm_callback)");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetComponent<CenterServerManager>(), manager);
  EXPECT_EQ(host->SceneHandle(), Engine::Get().KeptSceneHandle());
  EXPECT_EQ(manager->url, "http://account.test/api.php");
  EXPECT_EQ(manager->cdnUrl, CenterServerManager::DefaultCdnUrl);
  EXPECT_EQ(manager->AppID, 74);
  EXPECT_EQ(manager->Checking, 0);
}

TEST_F(CenterServerManagerTest, SignatureCoversPidMethodAndKeyOnly) {
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->Pid = 3;
  EXPECT_EQ(manager->Sign(), Quillmore::MD5::ComputeString(std::string("3") + kTestKey));
  manager->Method = "m";
  EXPECT_EQ(manager->Sign(), Quillmore::MD5::ComputeString(std::string("3m") + kTestKey));
  EXPECT_EQ(manager->Sign().size(), 32u);
}

TEST_F(CenterServerManagerTest, ErrorsAreSentSixTimesAndEachReportsError) {
  HttpTestServer server([](HttpExchange& e) { e.Drop(); });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  ASSERT_TRUE(StepUntil([&] { return received.size() == 6 && manager->PendingCount() == 0; }));
  EXPECT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(received, std::vector<std::string>(6, "ERROR"));
  EXPECT_EQ(server.Requests()[0].target, "/api.php?a=1");
}

TEST_F(CenterServerManagerTest, LaterSendingThatFinishesDeliversItsBodyAfterTheErrors) {
  HttpTestServer server([](HttpExchange& e) {
    if (e.Index() < 2)
      e.Drop();
    else
      e.Respond(200, "{\"ok\":1}");
  });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  ASSERT_TRUE(StepUntil([&] { return received.size() == 3 && manager->PendingCount() == 0; }));
  EXPECT_EQ(received, (std::vector<std::string>{"ERROR", "ERROR", "{\"ok\":1}"}));
}

TEST_F(CenterServerManagerTest, AnErrorStatusIsAFinishedExchangeThatHandsOnThePagesBody) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(500, "<html>oops</html>"); });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  ASSERT_TRUE(StepUntil([&] { return !received.empty() && manager->PendingCount() == 0; }));
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(received, std::vector<std::string>{"<html>oops</html>"});
}

TEST_F(CenterServerManagerTest, NoHeadWithinTwentySecondsResendsWithoutCompletion) {
  std::atomic<int> arrived{0};
  HttpTestServer server([&](HttpExchange& e) {
    ++arrived;
    e.Stall();
  });
  LogCapture log;
  CenterServerManager* manager = Send(server.Url("/api.php"));
  for (int sending = 1; sending <= 6; ++sending) {
    ASSERT_TRUE(StepUntil([&] { return arrived.load() == sending; }));
    for (int s = 0; s < 19; ++s) Engine::Get().Step(1.0f);
    EXPECT_EQ(arrived.load(), sending) << "given up before 20 s";
    Engine::Get().Step(1.0f);
  }
  EXPECT_EQ(manager->PendingCount(), 0u);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Connection Timed Out!"));
}

TEST_F(CenterServerManagerTest, ABodyThatStallsTimesOutAfterSixtySecondsAndReportsTimeout) {
  std::atomic<int> headsSent{0};
  HttpTestServer server([&](HttpExchange& e) {
    e.SendHead(200, {{"Content-Length", "100"}});
    e.SendBody("{\"partial\":");
    ++headsSent;
    e.Stall();
  });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  for (int sending = 1; sending <= 6; ++sending) {
    ASSERT_TRUE(StepUntil([&] { return headsSent.load() == sending; }));
    // The head is on its way; give the client's thread real time to take it before the clock passes the
    // connect limit (frames of no time, so the stepped clock stands still meanwhile).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      Engine::Get().Step(0.0f);
      std::this_thread::yield();
    }
    for (int s = 0; s < 60; ++s) Engine::Get().Step(1.0f);
  }
  ASSERT_TRUE(StepUntil([&] { return manager->PendingCount() == 0; }));
  EXPECT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(received, std::vector<std::string>(6, "TIMEOUT"));
}

TEST_F(CenterServerManagerTest, DestroyedClientEndsItsSendingsSilently) {
  HttpTestServer server([](HttpExchange& e) { e.Stall(); });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  engine::DestroyImmediate(manager->GetSceneObject());
  for (int s = 0; s < 100; ++s) Engine::Get().Step(1.0f);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(server.RequestCount(), 1u);
}

// ---- Content version ----

struct CdnCase {
  const char* reply;
  std::int32_t packVersion;
  bool calledBack;
  const char* version;
  const char* packageUrl;
};

TEST_F(CenterServerManagerTest, ContentVersionReplies) {
  // Nested far deeper than any reader should walk: unusable as a whole, like a reply that is not JSON.
  const std::string deep =
      R"({"version": "110", "packversion": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const CdnCase cases[] = {
      {R"({"version": "105", "packageUrl": "http://pkg/app.apk", "packversion": 12})", 12, true, "105",
       "http://pkg/app.apk"},
      {R"({"version": 106, "packversion": "11"})", 12, true, "106", ""},
      {R"({"version": "107", "packversion": "eleven"})", 12, true, "107", ""},  // logged, no box
      {R"({"packageUrl": "p"})", 12, true, "", "p"},
      {"not json", 12, true, "", ""},
      {R"(["version", "108"])", 12, true, "", ""},
      {R"({"version": "109", "packversion": 12})", 11, false, "109", ""},
      {R"({"version": 111.0, "packversion": 12.0})", 12, true, "111", ""},  // whole numbers without fraction
      {deep.c_str(), 12, true, "", ""},
  };
  for (const CdnCase& c : cases) {
    SCOPED_TRACE(c.reply);
    HttpTestServer server([&](HttpExchange& e) { e.Respond(200, c.reply); });
    CenterServerManager* manager = CenterServerManager::Instance();
    manager->Version.clear();
    manager->PackageUrl.clear();
    manager->PackVersion = c.packVersion;
    manager->cdnUrl = server.Url("/cdnApi.php");
    int calls = 0;
    std::string version = "unset", packageUrl = "unset";
    manager->GetCdnData("103", [&](const std::string& v, const std::string& p) {
      ++calls;
      version = v;
      packageUrl = p;
    });
    ASSERT_TRUE(StepUntil([&] { return manager->PendingCount() == 0; }));
    EXPECT_EQ(calls, c.calledBack ? 1 : 0);
    if (c.calledBack) {
      EXPECT_EQ(version, c.version);
      EXPECT_EQ(packageUrl, c.packageUrl);
    }
    EXPECT_EQ(manager->Version, c.version);
    EXPECT_EQ(notices.Shown().size(), c.calledBack ? 0u : 1u);
    notices.Clear();
  }
}

TEST_F(CenterServerManagerTest, ContentVersionQueryIsUnsignedWithItsParametersInOrder) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(200, "{}"); });
  Config::User_Config::sdkType = 4;
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->cdnUrl = server.Url("/cdnApi.php");
  manager->Pid = 9;
  manager->AppID = 75;
  manager->PackVersion = 12;
  bool called = false;
  manager->GetCdnData("103", [&](const std::string&, const std::string&) { called = true; });
  ASSERT_TRUE(StepUntil([&] { return called; }));
  EXPECT_EQ(server.Requests()[0].target,
            "/cdnApi.php?version=103&os=android&imei=imei-7&pid=9&appid=75&sdktype=4&packversion=12");
}

TEST_F(CenterServerManagerTest, ContentVersionFailureCallsBackAtOnceAndAgainWithTheReply) {
  HttpTestServer server([](HttpExchange& e) {
    if (e.Index() == 0)
      e.Drop();
    else
      e.Respond(200, R"({"version": "105", "packageUrl": "u"})");
  });
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->cdnUrl = server.Url("/cdnApi.php");
  std::vector<std::string> versions;
  manager->GetCdnData("103", [&](const std::string& v, const std::string&) { versions.push_back(v); });
  ASSERT_TRUE(StepUntil([&] { return versions.size() == 2; }));
  EXPECT_EQ(versions, (std::vector<std::string>{"", "105"}));
}

TEST_F(CenterServerManagerTest, NewerPackageBoxUpdatesThroughTheSdkAndQuits) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(200, R"({"packversion": 12})"); });
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->cdnUrl = server.Url("/cdnApi.php");
  manager->PackVersion = 11;
  manager->GetCdnData("103",
                      [](const std::string&, const std::string&) { FAIL() << "no callback expected"; });
  ASSERT_TRUE(StepUntil([&] { return !notices.Shown().empty(); }));
  EXPECT_EQ(notices.Shown().front().code, Brimwick::NoticeCode::VersionError);
  EXPECT_EQ(notices.Shown().front().text, "update!");
  EXPECT_FALSE(Engine::Get().QuitRequested());
  EXPECT_TRUE(notices.Answer(0, Quillmore::MessageBox::DialogResult::OK));
  EXPECT_EQ(engine::AndroidDouble::Get().CallsTo("updateGame").size(), 1u);
  EXPECT_TRUE(Engine::Get().QuitRequested());
}

TEST_F(CenterServerManagerTest, DeviceIdentifierWithoutTheSdkIsEmpty) {
  engine::AndroidDouble::Reset();
  SDKInterface::ResetInstance();
  LogCapture log;
  EXPECT_EQ(CenterServerManager::Instance()->ImeiOrIdfa(), "");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "The SDK gives no device identifier"));
}

TEST_F(CenterServerManagerTest, LastServerReportIsSignedAndItsReplyIgnored) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(200, "whatever"); });
  Config::User_Config::sdkType = 2;
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->url = server.Url("/api.php");
  manager->AccountName = "a1";
  manager->Sid = 7;
  manager->Pid = 3;
  const std::int64_t before = CenterServerManager::ConvertDateTimeInt();
  manager->SetLastServer();
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1 && manager->PendingCount() == 0; }));
  const std::string target = server.Requests()[0].target;
  const std::string prefix = "/api.php?accName=a1&sid=7&method=setLastServer&pid=3&sign=" + manager->Sign() +
                             "&sdktype=2&timestamp=";
  ASSERT_EQ(target.substr(0, prefix.size()), prefix);
  const std::int64_t stamp = std::stoll(target.substr(prefix.size()));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, CenterServerManager::ConvertDateTimeInt());
}

TEST(CenterServerManagerMaskTest, SecretValuesNeverReachTheLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"appID=74&token=abc&userID=u&token_id=t1&pid=3", "appID=74&token=***&userID=u&token_id=***&pid=3"},
      {"token=abc", "token=***"},
      {"mytoken=abc&tokens=x", "mytoken=abc&tokens=x"},
      {R"({"data":{"token":"s3cr\"et","access_token" : "a-b","accountName":"n"}})",
       R"({"data":{"token":"***","access_token" : "***","accountName":"n"}})"},
      {R"({"token":12345})", R"({"token":"***"})"},
      {"no secrets here", "no secrets here"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(CenterServerManager::MaskSecrets(text), masked) << text;
}

}  // namespace
