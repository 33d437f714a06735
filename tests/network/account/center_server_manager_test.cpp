// GCC 12 warns of std::regex's own state (std::function) as maybe uninitialised once the code is
// instrumented for the sanitizers at -O1 (a false positive inside libstdc++); it must be off before the
// first standard header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "network/account/center_server_manager.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/script_log.h"
#include "engine/net/http.h"
#include "engine/platform/android_double.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/md5.h"
#include "foundation/services/recording_notices.h"
#include "foundation/text/json_entry.h"
#include "network/account/secret_logs.h"
#include "network/platform/sdk_interface.h"
#include "support/files.h"
#include "support/http_test_server.h"
#include "support/step_until.h"
#include "support/temp_package.h"
#include "support/test_certificates.h"

namespace {

using engine::Engine;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::kAccountTestKey;
using zr5::test::kGmTestKey;

// The whole program's log is watched for secrets (secret_logs.h).
[[maybe_unused]] ::testing::Environment* const kSecretLogWatch =
    ::testing::AddGlobalTestEnvironment(new zr5::test::SecretLogWatch);

constexpr const char* kActivity = "com.zr5.client.MainActivity";
// md5("3" + kAccountTestKey), worked out apart from the code under test.
constexpr const char* kSignOfPid3 = "79a639b0c27f5f72548b067a638c67ac";

using zr5::test::StepUntil;

// Runs the client against a local HTTP server on a stepped clock, so time-outs of 20 and 60
// seconds pass in a few frames. A test writes its settings first, calls Instance or Send, then
// steps the engine until PendingCount is zero; completions arrive during those steps on the main
// thread, so received needs no lock.
class CenterServerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time-outs under test count real time: here it passes with the steps.
    engine::Time::SetRealtimeFromSteps(true);
    // Fixed keys make the signatures predictable: the digests written out below were worked out
    // with these two values.
    CenterServerManager::AccountSignKey = kAccountTestKey;
    CenterServerManager::GmSignKey = kGmTestKey;
    auto& android = engine::AndroidDouble::Get();
    android.DefineClass(kActivity);
    android.DefineStaticObject(kActivity, "currentActivity", "activity");
    android.DefineMethod("activity", "getIMEI",
                         [](const auto&, const auto&) { return engine::BridgeValue{std::string("imei-7")}; });
    android.DefineMethod("activity", "updateGame",
                         [](const auto&, const auto&) { return engine::BridgeValue{}; });
    android.DefineMethod("activity", "dataCollection",
                         [](const auto&, const auto&) { return engine::BridgeValue{}; });
  }
  // What is reset here is static or global, so without it one test's addresses, lists or SDK
  // double would reach the next. MaxReplyBytes returns to 4 << 20 = 4,194,304, the value the reply
  // cap test asserts before it starts.
  void TearDown() override {
    Engine::Reset();
    engine::AndroidDouble::Reset();
    SDKInterface::ResetInstance();
    engine::Http::ResetSettings();
    using Config::User_Config;
    User_Config::sdk_server_url.clear();
    User_Config::cdn_server_url.clear();
    User_Config::sdkType = 0;
    User_Config::use_dadian = 1;
    User_Config::logoName.clear();
    User_Config::serverList.reset();
    User_Config::lastServerList.reset();
    User_Config::roleInfoList.reset();
    CenterServerManager::MaxReplyBytes = std::int64_t{4} << 20;
    CenterServerManager::TestLoginReply.clear();
  }

  // Sends one request and collects what its completion receives.
  CenterServerManager* Send(const std::string& url) {
    CenterServerManager* manager = CenterServerManager::Instance();
    // The last argument counts sendings already spent: starting from 0, a request that keeps
    // failing goes out six times, while one started from 5 goes out once. The completion writes to
    // received through this, so it must not run after the fixture is gone.
    manager->HttpRequest(
        url, "a=1", [this](const std::string& text) { received.push_back(text); }, 0);
    return manager;
  }
  zr5::test::TempPackage package;
  // Notice texts by key: an errorCode of 5 looks up ERROR_CODE_5, and a newer package shows
  // VERSION_ERROR. A code without an entry, such as 25, adds no wording of its own.
  zr5::test::RecordedNotices notices{{"VERSION_ERROR", "update!"}, {"ERROR_CODE_5", "bad password"}};
  std::vector<std::string> received;
};

TEST_F(CenterServerManagerTest, InstanceLivesOnAKeptObjectAndTakesTheConfiguredAddresses) {
  Config::User_Config::sdk_server_url = "https://account.test/api.php";
  Config::User_Config::cdn_server_url = "";
  LogCapture log;
  // The configured addresses are read when the instance is first made, so they must be set before
  // this call.
  CenterServerManager* manager = CenterServerManager::Instance();
  EXPECT_EQ(CenterServerManager::Instance(), manager);
  engine::SceneObject* host = engine::SceneObject::Find("(csm_callback)");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetComponent<CenterServerManager>(), manager);
  EXPECT_EQ(host->SceneHandle(), Engine::Get().KeptSceneHandle());
  EXPECT_EQ(manager->url, "https://account.test/api.php");
  EXPECT_EQ(manager->cdnUrl, CenterServerManager::DefaultCdnUrl);
  EXPECT_EQ(manager->AppID, 74);
  EXPECT_EQ(manager->Checking, 0);
  EXPECT_TRUE(manager->IsWhite());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(CenterServerManagerTest, BuiltInAddressesAreHttpsAndAPlainHttpSettingWarnsOnce) {
  EXPECT_EQ(CenterServerManager::DefaultAccountUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(CenterServerManager::DefaultCdnUrl.rfind("https://", 0), 0u);
  EXPECT_NE(CenterServerManager::DefaultAccountUrl.find("/api.php"), std::string::npos);
  EXPECT_NE(CenterServerManager::DefaultCdnUrl.find("/cdnApi.php"), std::string::npos);
  // An upper-case scheme must still count as plain http. The address is kept unaltered, and no
  // request is sent in this test.
  Config::User_Config::sdk_server_url = "HTTP://127.0.0.1:1/api.php";
  LogCapture log;
  CenterServerManager* manager = CenterServerManager::Instance();
  EXPECT_EQ(manager->url, "HTTP://127.0.0.1:1/api.php") << "used as given";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "sdk_server_link is plain http"));
}

TEST_F(CenterServerManagerTest, SignatureCoversPidMethodAndKeyOnly) {
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->Pid = 3;
  // With Method unset the signed text is the pid followed by the key; with Method m it becomes 3m
  // and the key. The order matters, as the digest covers the joined text without separators.
  EXPECT_EQ(manager->Sign(), kSignOfPid3);
  manager->Method = "m";
  EXPECT_EQ(manager->Sign(), Quillmore::MD5::ComputeString(std::string("3m") + kAccountTestKey));
}

// ---- the wrapper and its re-sends ----

TEST_F(CenterServerManagerTest, ErrorsAreSentSixTimesAndEachReportsError) {
  HttpTestServer server([](HttpExchange& e) { e.Drop(); });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  // Waiting for six completions alone would let a seventh sending go unnoticed; a pending count of
  // zero shows that none is left.
  ASSERT_TRUE(StepUntil([&] { return received.size() == 6 && manager->PendingCount() == 0; }));
  EXPECT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(received, std::vector<std::string>(6, "ERROR"));
  EXPECT_EQ(server.Requests()[0].target, "/api.php?a=1");
}

TEST_F(CenterServerManagerTest, LaterSendingThatFinishesDeliversItsBodyAfterTheErrors) {
  HttpTestServer server([](HttpExchange& e) {
    // Index starts at 0, so the first two sendings are dropped and the third is answered. After
    // that body no further sending follows, though six were allowed.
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
  // Status 500 still ends the exchange, so it is neither re-sent nor turned into ERROR; the caller
  // has to cope with a body that is not JSON.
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
  // Each round is one sending: nineteen one-second steps leave it alive, and the twentieth ends it
  // and starts the next. After the sixth round nothing is pending.
  for (int sending = 1; sending <= 6; ++sending) {
    ASSERT_TRUE(StepUntil([&] { return arrived.load() == sending; }));
    for (int s = 0; s < 19; ++s) Engine::Get().Step(1.0f);
    EXPECT_EQ(arrived.load(), sending) << "given up before 20 s";
    Engine::Get().Step(1.0f);
  }
  EXPECT_EQ(manager->PendingCount(), 0u);
  // Unlike a dropped connection, a sending that got no response head is given up without calling
  // the completion; the error log is where it shows.
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Connection Timed Out!"));
}

TEST_F(CenterServerManagerTest, ABodyThatStallsTimesOutAfterSixtySecondsAndReportsTimeout) {
  std::atomic<int> headsSent{0};
  HttpTestServer server([&](HttpExchange& e) {
    // The head promises 100 bytes and 11 follow, so the body can neither finish nor count as
    // broken; what ends the sending is the 60-second limit.
    e.SendHead(200, {{"Content-Length", "100"}});
    e.SendBody("{\"partial\":");
    ++headsSent;
    e.Stall();
  });
  CenterServerManager* manager = Send(server.Url("/api.php"));
  for (int sending = 1; sending <= 6; ++sending) {
    ASSERT_TRUE(StepUntil([&] { return headsSent.load() == sending; }));
    // The head is on its way; give the HTTP thread real time to take it before the clock passes the
    // connect limit (frames of no time, so the stepped clock stands still meanwhile).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      Engine::Get().Step(0.0f);
      std::this_thread::yield();
    }
    // Once the head has arrived the 20-second limit no longer applies, so sixty steps are needed
    // before the sending ends with TIMEOUT and the next goes out.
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
  // A hundred stepped seconds pass both limits, 20 and 60, so a sending that had survived its
  // object would have been repeated or reported by then.
  for (int s = 0; s < 100; ++s) Engine::Get().Step(1.0f);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(CenterServerManagerTest, ARequestTakesNoThreadOfItsOwn) {
  // Twelve requests in flight at once share the one HTTP thread.
  HttpTestServer server([](HttpExchange& e) { e.Stall(); });
  CenterServerManager* manager = CenterServerManager::Instance();
  // With fewer than twelve connections allowed, some requests would wait their turn and the server
  // would not see twelve at once.
  engine::Http::RaiseConnectionLimit(12);
  auto threads = [] {
    std::size_t n = 0;
    // Linux lists one directory per thread of the process under /proc/self/task, so counting
    // entries counts the threads of client and server together.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  Send(server.Url("/api.php"));  // the HTTP thread exists from here on
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  // The count is taken after the first request, when the HTTP thread and the first server
  // connection exist. The eleven later requests may add eleven server threads; one more would
  // belong to the client.
  const std::size_t before = threads();
  for (int i = 0; i < 11; ++i) Send(server.Url("/api.php"));
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 12; }));
  EXPECT_EQ(manager->PendingCount(), 12u);
  // The server runs a thread per connection; the client runs none per request.
  EXPECT_LE(threads(), before + 11);
}

TEST_F(CenterServerManagerTest, RepliesOverTheCapAreErrorsAndResentAtTheFormatsMaximum) {
  const std::int64_t cap = CenterServerManager::MaxReplyBytes;
  ASSERT_EQ(cap, std::int64_t{4} << 20);
  std::atomic<int> over{0};
  HttpTestServer server([&](HttpExchange& e) {
    // The target picks the case: /exact gets 4,194,304 bytes, which still pass, and the other path
    // gets one byte more, which fails.
    const bool exact = e.Request().target == "/exact?a=1";
    std::string body(static_cast<std::size_t>(exact ? cap : cap + 1), 'x');
    body.front() = '{';
    if (exact) return e.Respond(200, body);
    ++over;
    // No length: the cap must hold while the body streams in.
    zr5::test::ServeContent(e, body, {.sendLength = false});
  });
  LogCapture log;
  CenterServerManager* manager = Send(server.Url("/exact"));
  ASSERT_TRUE(StepUntil([&] { return received.size() == 1 && manager->PendingCount() == 0; }));
  EXPECT_EQ(received[0].size(), static_cast<std::size_t>(cap));
  received.clear();
  Send(server.Url("/over"));
  ASSERT_TRUE(StepUntil([&] { return received.size() == 6 && manager->PendingCount() == 0; }));
  EXPECT_EQ(received, std::vector<std::string>(6, "ERROR"));
  // Passing the cap counts as an error like a dropped connection, so the request uses up its six
  // sendings.
  EXPECT_EQ(over.load(), 6);
  // A server's text is logged in part.
  std::size_t longest = 0;
  for (const auto& entry : log.Entries()) longest = std::max(longest, entry.message.size());
  EXPECT_LT(longest, CenterServerManager::kMaxLoggedText + 256);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "more bytes)"));
}

// ---- HTTPS and the login ----

// A scripted account server over HTTPS with a test CA made for the test, trusted as extra CA.
class AccountServerTest : public CenterServerManagerTest {
 protected:
  // The base set-up runs first because it puts the keys and the stepped clock in place. The
  // settings are copied, changed in one field and set back, which keeps the others. Addresses are
  // then assigned on the manager itself, as it has already read the configuration when it was
  // made.
  void SetUp() override {
    CenterServerManagerTest::SetUp();
    engine::HttpSettings settings = engine::Http::Settings();
    settings.extraCaFile = certs_.caCertificate.string();
    engine::Http::SetSettings(settings);
    manager = CenterServerManager::Instance();
    manager->url = server_.Url("/api.php");
    manager->cdnUrl = server_.Url("/cdnApi.php");
    ASSERT_EQ(manager->url.rfind("https://", 0), 0u);
  }
  // The replies, one per sending in order; the last one repeats. "drop" closes the connection.
  void Script(std::vector<std::string> replies) {
    // The server's handler reads replies_ on a thread of its own, hence the lock here and there.
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& r : server_.Requests()) targets.push_back(r.target);
    return targets;
  }
  bool WaitIdle() {
    return StepUntil([&] { return manager->PendingCount() == 0; });
  }
  // Logs in and waits until every sending has ended; counts the script callback's calls.
  int Login() {
    // The lambda refers to this local, so the wait must end before the function returns. A login
    // whose sendings fail runs the callback once per sending, so the result can exceed one.
    int calls = 0;
    manager->LoginRequest([&] { ++calls; });
    EXPECT_TRUE(WaitIdle());
    return calls;
  }

  // Members are built in this order and destroyed in reverse: the certificates need the folder,
  // and the server needs the certificates, the mutex and the replies. Moving server_ up would let
  // its handler run on members that do not exist yet.
  zr5::test::TempFolder folder_;
  zr5::test::TestCertificates certs_ = zr5::test::MakeTestCertificates(folder_.Path());
  std::mutex mutex_;
  std::vector<std::string> replies_ = {"{}"};
  HttpTestServer server_{
      [this](HttpExchange& e) {
        std::string reply;
        {
          std::lock_guard lock(mutex_);
          // The index counts the server's requests and does not start again with a new script.
          // After two requests a fresh three-entry script would therefore answer with its third
          // entry, index 2; past the end the last entry repeats.
          reply = replies_[std::min<std::size_t>(static_cast<std::size_t>(e.Index()), replies_.size() - 1)];
        }
        if (reply == "drop") return e.Drop();
        if (reply.rfind("500 ", 0) == 0) return e.Respond(500, reply.substr(4));
        e.Respond(200, reply);
      },
      zr5::test::TlsFiles{certs_.serverCertificate, certs_.serverKey}};
  CenterServerManager* manager = nullptr;
};

TEST_F(AccountServerTest, TheLoginQueryIsExact) {
  Config::User_Config::sdkType = 4;
  manager->AppID = 74;
  manager->ChannelID = 9;
  manager->Pid = 3;
  // These values hold characters that mean something in a query: blank, plus, percent, ampersand
  // and equals sign. If they went out bare, the user id would add a method parameter of its own.
  manager->Token = "tok SECRET+1";
  manager->TokenId = "tid%SECRET";
  manager->UserID = "u&method=x 100%25";  // cannot add a parameter; a "%" stays the player's own
  manager->SetLoginType("phone");
  manager->Checking = 1;
  Login();
  ASSERT_EQ(server_.RequestCount(), 1u);
  // The sign is the one for pid 3 alone although user, token and channel are set and the query
  // says method=login: the digest takes the Method field, which is unset here. A percent sign
  // becomes %25, so 100%25 travels as 100%2525.
  EXPECT_EQ(
      Targets()[0],
      std::string("/api.php?appID=74&channelID=9&userID=u%26method%3Dx%20100%2525&token=tok%20SECRET%2B1"
                  "&imeiOrIdfa=imei-7&method=login&pid=3&sign=") +
          kSignOfPid3 + "&logintype=phone&sdktype=4&token_id=tid%25SECRET&isIOS=0&checking=1");
  // What the server decodes is what was set, "%" and all.
  auto decoded = [](std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Two characters must follow the percent sign. They are read as hex, and i moves on by two
      // so that the loop's own step passes the third character.
      if (value[i] == '%' && i + 2 < value.size()) {
        out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += value[i];
      }
    }
    return out;
  };
  const std::string target = Targets()[0];
  const std::size_t from = target.find("userID=") + 7;
  EXPECT_EQ(decoded(std::string_view(target).substr(from, target.find('&', from) - from)), manager->UserID);
}

TEST_F(AccountServerTest, ALoginReplyFillsTheAccountStateAndTheLists) {
  Script({R"({"errorCode": 0, "data": {
      "time": 1700000000, "token": "new-SECRET", "accountName": "a1", "access_token": "at-SECRET",
      "showAccount": "False", "versionView": false, "isWhite": false,
      "serverList": [{"sid": 3, "name": "three"}, {"sid": 10, "name": "ten"}, {"sid": "7", "name": "seven",
                      "nickname": "  Seven  ", "addr": "127.0.0.1", "port": 18531}],
      "lastServer": [{"sid": 7}],
      "roleInfoList": [{"id": 1, "sid": 7, "roleName": "r", "roleLv": 35}]}})"});
  // Turned off first, or the switch the reply makes would not show. The reply says isWhite false,
  // and the log is still expected on.
  engine::ScriptLog::SetEnabled(false);
  EXPECT_EQ(Login(), 1);
  using Config::User_Config;
  EXPECT_EQ(manager->AccountName, "a1");
  EXPECT_EQ(manager->Time, "1700000000");
  EXPECT_EQ(manager->Token, "new-SECRET");
  EXPECT_EQ(manager->Access_token, "at-SECRET");
  EXPECT_FALSE(manager->ShowAccount);
  EXPECT_FALSE(manager->VersionView);
  EXPECT_FALSE(manager->IsWhite());
  EXPECT_TRUE(engine::ScriptLog::Enabled())
      << "the white-list flag switches the debug log on, whatever it says";
  ASSERT_TRUE(User_Config::serverList);
  std::vector<std::int32_t> order;
  // User_Config::serverList is sorted by falling number: 3, 10 and the quoted 7 come out as 10, 7,
  // 3. Role levels are matched by sid, so the role on 7 gives that server 35 and server 10 keeps
  // 0.
  for (const ServerInfo& s : *User_Config::serverList) order.push_back(s.serverNo);
  EXPECT_EQ(order, (std::vector<std::int32_t>{10, 7, 3}));
  EXPECT_EQ((*User_Config::serverList)[1].playerLevel, 35);
  EXPECT_EQ((*User_Config::serverList)[1].serverNickName, "Seven");
  EXPECT_EQ((*User_Config::serverList)[0].playerLevel, 0);
  ASSERT_TRUE(User_Config::lastServerList);
  EXPECT_EQ(User_Config::lastServerList->at(0).playerLevel, 35);
  ASSERT_TRUE(User_Config::roleInfoList);
  EXPECT_EQ(User_Config::roleInfoList->size(), 1u);
  ASSERT_TRUE(manager->ServerList);
  EXPECT_EQ(manager->ServerList->size(), 3u);
  // Index 2 is the reply's own order, where seven came third; the sorted list has it at index 1.
  EXPECT_EQ(manager->ServerList->at(2)["name"], "seven") << "the reply's array as read";

  // A second login replaces each list it carries, and only those.
  Script({R"({"data": {"serverList": [{"sid": 1}], "roleInfoList": 5}})"});
  // This reply has no lastServer and no accountName, so those keep their values from the first
  // login, while a roleInfoList of 5 empties its list.
  Login();
  EXPECT_EQ(User_Config::serverList->size(), 1u);
  EXPECT_TRUE(User_Config::roleInfoList->empty()) << "a value that is no array reads as an empty one";
  EXPECT_EQ(User_Config::lastServerList->size(), 1u);
  EXPECT_EQ(manager->AccountName, "a1");
}

TEST_F(AccountServerTest, AReplyWithOnlyAnAccountNameLeavesTheListsUntouched) {
  Script({R"({"errorCode": 0, "data": {"accountName": "a1"}})"});
  Login();
  EXPECT_EQ(manager->AccountName, "a1");
  // The lists are optionals: unset means that no reply has carried them, which differs from an
  // empty list.
  EXPECT_FALSE(Config::User_Config::serverList);
  EXPECT_FALSE(Config::User_Config::roleInfoList);
  EXPECT_FALSE(manager->ServerList);
  EXPECT_TRUE(notices.Shown().empty());
}

TEST_F(AccountServerTest, AnErrorCodeShowsItsTipAndChangesNothing) {
  struct Case {
    const char* reply;
    bool development;
    const char* text;
  } cases[] = {
      {R"({"errorCode": 5, "data": {"accountName": "x"}})", false, "bad password"},
      {R"({"errorCode": "5"})", true, "bad password, ErrorCode:5"},
      {R"({"errorCode": 25})", false, ""},
      {R"({"errorCode": 25})", true, ", ErrorCode:25"},
      {R"({"errorCode": -1})", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    engine::DeviceFacts facts = engine::Device::Facts();
    facts.developmentBuild = c.development;
    engine::Device::Set(facts);
    Script({c.reply});
    // The code may arrive as a number or as text, and a development build appends it: 5 gives bad
    // password, ErrorCode:5. The account name is set again in each round, so a reply applied by
    // mistake would show as x.
    manager->AccountName = "before";
    LogCapture log;
    EXPECT_EQ(Login(), 1);
    ASSERT_EQ(notices.Shown().size(), 1u);
    EXPECT_EQ(notices.Shown()[0].code, Brimwick::NoticeCode::AccountError);
    EXPECT_EQ(notices.Shown()[0].text, c.text);
    EXPECT_EQ(notices.Shown()[0].buttons, Quillmore::MessageBox::MessageBoxButtons::OK);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "errorCode: "));
    EXPECT_EQ(manager->AccountName, "before");
    notices.Clear();
  }
  EXPECT_EQ(CenterServerManager::ErrorCodeText(0), "");
  EXPECT_EQ(server_.RequestCount(), 5u);
}

TEST_F(AccountServerTest, RepliesThatDoNotReadAreLoggedAndChangeNothing) {
  // A thousand nested arrays where a name belongs: the reader has to refuse them as it does text
  // that is not JSON.
  const std::string deep =
      R"({"data": {"accountName": )" + std::string(1000, '[') + std::string(1000, ']') + "}}";
  const char* cases[] = {
      "not json",
      "[1, 2]",
      R"({"errorCode": "five"})",
      R"({"errorCode": 1.5})",
      R"({"data": 3})",
      R"({"data": {"accountName": "x", "isWhite": "maybe"}})",
      R"({"data": {"accountName": "x", "serverList": [{"sid": "abc"}]}})",
      R"({"data": {"accountName": "x", "roleInfoList": [{"sid": 1}], "serverList": [7]}})",
      deep.c_str(),
  };
  ServerInfo kept;
  kept.serverNo = 42;
  // A list that is already there shows whether a bad reply touches it. In the case with a readable
  // roleInfoList and a serverList of [7], storing the roles before the servers are read would
  // leave half a reply behind.
  Config::User_Config::serverList = std::vector<ServerInfo>{kept};
  for (const char* reply : cases) {
    SCOPED_TRACE(reply);
    Script({reply});
    manager->AccountName = "before";
    LogCapture log;
    EXPECT_EQ(Login(), 1) << "the script callback still runs";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Login callback json parse error!"));
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u) << "no exception leaves the completion";
    EXPECT_EQ(manager->AccountName, "before");
    ASSERT_TRUE(Config::User_Config::serverList);
    ASSERT_EQ(Config::User_Config::serverList->size(), 1u);
    EXPECT_EQ(Config::User_Config::serverList->at(0).serverNo, 42);
    EXPECT_FALSE(Config::User_Config::roleInfoList) << "the lists change together or not at all";
    EXPECT_TRUE(notices.Shown().empty());
  }
}

TEST_F(AccountServerTest, AFiveHundredPageLogsTheParseError) {
  Script({"500 <html>Internal Server Error</html>"});
  LogCapture log;
  // The 500 page goes through the same reading as other replies and fails as JSON, so the callback
  // still runs once but no timeout box appears.
  EXPECT_EQ(Login(), 1);
  EXPECT_EQ(server_.RequestCount(), 1u) << "a finished exchange is not re-sent";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Login callback json parse error!"));
  EXPECT_TRUE(notices.Shown().empty());
}

TEST_F(AccountServerTest, FailedSendingsShowTheTimeoutBoxEachTimeAndTheCallbackRunsAfterEveryCompletion) {
  Script({"drop", "drop", R"({"data": {"accountName": "third"}})"});
  std::vector<std::string> seen;
  // Takes the name at the moment of each call, which shows the order: two failures come before
  // there is a name, and the last call finds third already stored.
  manager->LoginRequest([&] { seen.push_back(manager->AccountName); });
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(server_.RequestCount(), 3u);
  EXPECT_EQ(notices.Texts(), (std::vector<std::string>{"登陆超时", "登陆超时"}));
  EXPECT_EQ(notices.Shown()[0].code, Brimwick::NoticeCode::LoginTimeout);
  EXPECT_FALSE(notices.Shown()[0].onAnswer);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "", "third"}))
      << "the third call comes after the reply is stored";
}

TEST_F(AccountServerTest, ALargeLoginReplyIsReadWhereItIsReceivedAndAppliedWholeOnTheMainThread) {
  // 24,000 servers and a role on server 7 (about 3 MB): read on the HTTP thread, applied on the main one.
  std::string reply =
      R"({"errorCode": 0, "data": {"accountName": "big", "roleInfoList": [{"sid": 7, "roleLv": 35}],)"
      R"( "serverList": [)";
  for (int i = 0; i < 24000; ++i) {
    if (i > 0) reply += ',';
    // Doubled braces are fmt's escape for single ones. The port is 7 followed by three digits,
    // 7000 to 7999, written as text, and nicknames have blanks around them to be trimmed.
    reply += fmt::format(R"({{"sid": {}, "name": "Server {}", "nickname": " S{} ", "addr": "10.0.{}.{}",)"
                         R"( "port": "7{:03}", "status": 1, "isNew": 0, "openTime": {}, "tips": "t"}})",
                         i + 1, i + 1, i + 1, i / 256, i % 256, i % 1000, 1700000000 + i);
  }
  reply += "]}}";
  // Keeps the reply large enough for the test to mean something, above 3,145,728 bytes; it must
  // also stay within the cap of 4,194,304, or it would end as ERROR.
  ASSERT_GT(reply.size(), std::size_t{3} << 20);
  Script({reply});
  LogCapture log;
  EXPECT_EQ(Login(), 1);
  using Config::User_Config;
  EXPECT_EQ(manager->AccountName, "big");
  ASSERT_TRUE(User_Config::serverList);
  ASSERT_EQ(User_Config::serverList->size(), 24000u);
  EXPECT_EQ(User_Config::serverList->front().serverNo, 24000);
  EXPECT_EQ(User_Config::serverList->back().serverNo, 1);
  // The list runs from 24000 down to 1, so server n sits at index 24000 - n; for server 7 that is
  // 23993.
  EXPECT_EQ(User_Config::serverList->at(24000 - 7).playerLevel, 35);
  EXPECT_EQ(User_Config::serverList->at(24000 - 7).serverNickName, "S7");
  ASSERT_TRUE(manager->ServerList);
  EXPECT_EQ(manager->ServerList->size(), 24000u);
  EXPECT_EQ(manager->ServerList->back()["name"], "Server 24000") << "the reply's array as read";
  std::size_t logged = 0;
  for (const auto& entry : log.Entries()) logged += entry.message.size();
  EXPECT_LT(logged, std::size_t{32} << 10) << "the reply is logged in part";
}

TEST_F(AccountServerTest, TheReplyReaderRunsWhereTheReplyIsReceivedAndItsHandlerOnTheMainThread) {
  Script({R"({"errorCode": 0, "data": {"x": 41}})", "drop"});
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id readOn, handledOn;
  // The values function runs on the thread that received the reply and returns its result as
  // std::any; the handler fetches it later through Values with the same type. Slow reading stays
  // off the main thread this way, but the function must not touch what belongs to the main thread.
  AccountReply::Options reading{.values = [&](AccountReply& reply) -> std::any {
    readOn = std::this_thread::get_id();
    return Quillmore::JsonEntry(*reply.Data()).Int("x").value_or(0) + 1;
  }};
  std::vector<std::string> texts;
  int value = 0;
  manager->HttpRequest(
      manager->url, "a=1", reading,
      [&](AccountReply& reply) {
        handledOn = std::this_thread::get_id();
        texts.push_back(reply.text);
        // Values gives a pointer, tested before use because a reply that is no JSON has no values.
        // Here x is 41 and the reader adds one, which gives 42.
        if (const int* v = reply.Values<int>()) value = *v;
      },
      0);
  ASSERT_TRUE(WaitIdle());
  EXPECT_NE(readOn, std::thread::id());
  EXPECT_NE(readOn, main);
  EXPECT_EQ(handledOn, main);
  EXPECT_EQ(value, 42);
  // A failed sending reaches the handler as "ERROR", read the same way (no values: it is no JSON).
  manager->HttpRequest(
      manager->url, "a=2", reading, [&](AccountReply& reply) { texts.push_back(reply.text); }, 5);
  // Started with five sendings spent, the request is dropped once and not repeated, which leaves a
  // single ERROR.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(texts, (std::vector<std::string>{R"({"errorCode": 0, "data": {"x": 41}})", "ERROR"}));
}

// ---- the signed requests, byte for byte ----

// tests/data/network/account_requests.txt: one request per line, "<name> <target>", with {timestamp} and
// {now} for the clock's values.
std::map<std::string, std::string> RequestFixtures() {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/network/account_requests.txt");
  std::map<std::string, std::string> fixtures;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    fixtures[line.substr(0, space)] = line.substr(space + 1);
  }
  return fixtures;
}

TEST_F(AccountServerTest, EverySignedRequestAndTheContentVersionQueryMatchTheirFixtures) {
  // These answers hold characters that must be encoded or cut: a blank in the identifier, colons
  // in the address and a zone after the percent sign.
  auto& android = engine::AndroidDouble::Get();
  android.DefineMethod("activity", "getIMEI",
                       [](const auto&, const auto&) { return engine::BridgeValue{std::string("imei 7")}; });
  android.DefineMethod("activity", "getMacAddr",
                       [](const auto&, const auto&) { return engine::BridgeValue{std::string("aa:bb:cc")}; });
  android.DefineMethod("activity", "getLocalIpAddress", [](const auto&, const auto&) {
    return engine::BridgeValue{std::string("fe80::1%wlan0")};
  });
  Config::User_Config::sdkType = 4;
  manager->Pid = 3;
  manager->AppID = 75;
  manager->Channel_id = 9;
  manager->Sid = 7;
  manager->AccountName = "acc&1";
  manager->PackVersion = 11;
  // The stepped clock's start: the online time is 2.5 s, rounded up.
  Engine::Get().Step(2.5f);
  // Taken before the first request, so that each timestamp can be held between this value and the
  // clock after the request.
  const std::int64_t before = CenterServerManager::ConvertDateTimeInt();

  const std::vector<std::pair<std::string, std::function<void()>>> requests = {
      {"StepLogRequest", [&] { manager->StepLogRequest(4); }},
      {"LoginInfoLog", [&] { manager->LoginInfoLog("Amy B", "r#1"); }},
      {"GetNoticeInfo", [&] { manager->GetNoticeInfo(nullptr); }},
      {"ChatMonitor", [&] { manager->ChatMonitor("Amy", "r1", "hi & bye=1", 2); }},
      {"SetLastServer", [&] { manager->SetLastServer(); }},
      {"CreateRoleInfo", [&] { manager->CreateRoleInfo("Ab", 1, "r1", 0); }},
      {"UpgradeInfo", [&] { manager->UpgradeInfo("Ab", "r1", 12); }},
      {"UpdateRoleInfo", [&] { manager->UpdateRoleInfo("Ab", "r1", 12, 3, "Cd"); }},
      {"UpdateLogin", [&] { manager->UpdateLogin(); }},
      {"ButtonControll", [&] { manager->ButtonControll(); }},
      {"AddOrderInfo", [&] { manager->AddOrderInfo(601, "r1", 12, nullptr); }},
      {"GetCdnData", [&] { manager->GetCdnData("103", nullptr); }},
  };
  const std::map<std::string, std::string> fixtures = RequestFixtures();
  // Equal sizes catch a fixture line without a call here; a name without a fixture is caught in
  // the loop.
  ASSERT_EQ(fixtures.size(), requests.size());
  const std::regex date(R"(\d{4}-\d\d-\d\d%20\d\d:\d\d:\d\d)");
  const std::regex stamp(R"(timestamp=(\d+))");
  for (const auto& [name, send] : requests) {
    SCOPED_TRACE(name);
    const std::size_t sent = server_.RequestCount();
    send();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(server_.RequestCount(), sent + 1);
    std::string target = Targets().back();
    std::smatch match;
    // The clock's values differ between runs, so the timestamp is checked against its bounds and
    // then replaced by the placeholder the fixture holds. Requests without one skip this step.
    if (std::regex_search(target, match, stamp)) {
      const std::int64_t value = std::stoll(match[1]);
      EXPECT_GE(value, before);
      EXPECT_LE(value, CenterServerManager::ConvertDateTimeInt());
      target = std::regex_replace(target, stamp, "timestamp={timestamp}");
    }
    target = std::regex_replace(target, date, "{now}");
    ASSERT_TRUE(fixtures.count(name));
    EXPECT_EQ(target, fixtures.at(name));
  }
}

TEST_F(AccountServerTest, StepsFiveToSevenAndTheDadianReportsAreNotSentWhenOff) {
  // Sendings run side by side, so the server may see them in either order.
  auto sent = [&](std::size_t from, std::initializer_list<const char*> parts) {
    std::vector<std::string> targets = Targets();
    // The exact size shows that nothing else went out, and each part must match one of the new
    // targets, whatever their order.
    ASSERT_EQ(targets.size(), from + parts.size());
    for (const char* part : parts)
      EXPECT_EQ(std::count_if(targets.begin() + static_cast<std::ptrdiff_t>(from), targets.end(),
                              [&](const std::string& t) { return t.find(part) != std::string::npos; }),
                1)
          << part;
  };
  for (int step : {4, 5, 6, 7, 8}) manager->StepLogRequest(step);
  ASSERT_TRUE(WaitIdle());
  sent(0, {"&stepFlag=4&", "&stepFlag=8&"});

  // With the switch off, four calls lead to two requests; the count below starts at 2 because
  // steps 4 and 8 have been sent already.
  Config::User_Config::use_dadian = 0;
  manager->ChatMonitor("n", "r", "m", 1);
  manager->UpgradeInfo("n", "r", 2);
  manager->CreateRoleInfo("n", 1, "r", 0);
  manager->UpdateRoleInfo("n", "r", 2, 0, "m");
  ASSERT_TRUE(WaitIdle());
  sent(2, {"method=roleInfoLog&", "method=updateRoleInfoLog&"});
}

// ---- replies of notices, buttons and orders ----

TEST_F(AccountServerTest, NoticeReplies) {
  struct Case {
    const char* reply;
    std::vector<std::string> calls;
  } cases[] = {
      {R"({"errorCode": 0, "data": {"data": [1, 2]}})", {"[1,2]"}},
      {R"({"data": {"data": {"title": "维护"}}})", {R"({"title":"维护"})"}},
      {R"({"errorCode": 3, "data": {"data": [1]}})", {""}},
      {R"({"errorCode": "x"})", {""}},  // read wrong: logged, the empty text
      {"[1]", {""}},                    // JSON, but no object
      {R"({"errorCode": 0})", {}},
      {R"({"data": {"other": 1}})", {}},
      {"not json", {}},
  };
  // Three outcomes: the inner data goes on as compact JSON, [1, 2] as [1,2]; an error code or a
  // reply of the wrong shape gives one empty text; no notice data, or text that is no JSON, gives
  // no call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Script({c.reply});
    std::vector<std::string> calls;
    manager->GetNoticeInfo([&](const std::string& text) { calls.push_back(text); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(calls, c.calls);
  }
  // "ERROR" and "TIMEOUT" are no JSON: nothing.
  Script({"drop"});
  std::vector<std::string> calls;
  manager->GetNoticeInfo([&](const std::string& text) { calls.push_back(text); });
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(calls.empty());
}

TEST_F(AccountServerTest, ButtonReplies) {
  struct Case {
    const char* reply;
    std::int32_t guanwang, kefu, bugmsg;
  } cases[] = {
      {R"({"errorCode": 0, "data": {"guanwang": 0, "kefu": "0"}})", 0, 0, 1},
      {R"({"data": {"bugmsg": 0}})", 1, 1, 0},
      {R"({"errorCode": 2, "data": {"guanwang": 0}})", 1, 1, 1},
      {R"({"data": {"guanwang": 0, "kefu": "off"}})", 1, 1, 1},  // read wrong: nothing stored
      {"oops", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // States start at 1, so a 0 afterwards can come from the reply alone. With kefu off the reply
    // fails as a whole, and the readable guanwang 0 is not stored either.
    manager->GuanwangBtnState = manager->KefuBtnState = manager->BugmsgBtnState = 1;
    Script({c.reply});
    manager->ButtonControll();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(manager->GuanwangBtnState, c.guanwang);
    EXPECT_EQ(manager->KefuBtnState, c.kefu);
    EXPECT_EQ(manager->BugmsgBtnState, c.bugmsg);
  }
}

TEST_F(AccountServerTest, OrderReplies) {
  struct Case {
    std::string reply;
    std::vector<std::string> calls;
    const char* subject;
  } cases[] = {
      {"\xEF\xBB\xBF"
       R"({"errorCode": 0, "data": {"cpOrderId": "X1", "subject": "S", "game_sign": "gs-SECRET",
                          "game_guid": "g", "notifyUrl": "https://n"}})",
       {"X1"},
       "S"},
      {R"({"data": {"subject": "T"}})", {}, "T"},
      {R"({"errorCode": 9, "data": {"cpOrderId": "X2"}})", {""}, ""},
      {R"({"errorCode": "bad"})", {""}, ""},
      {"\xEF\xBB\xBF", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // PaySubject is emptied per case to show what that reply stored: a subject is kept even
    // without an order id, where no callback runs, but an error code stores none. A byte order
    // mark in front of the JSON is passed over.
    manager->PaySubject.clear();
    Script({c.reply});
    std::vector<std::string> calls;
    manager->AddOrderInfo(1, "r", 2, [&](const std::string& id) { calls.push_back(id); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(manager->PaySubject, c.subject);
  }
  EXPECT_EQ(manager->GameSign, "gs-SECRET");
  EXPECT_EQ(manager->gameGuid, "g");
  EXPECT_EQ(manager->NotifyUrl, "https://n");
}

// ---- the content version ----

struct CdnCase {
  const char* reply;
  // Version the manager holds before the reply; a packversion above it brings the update box
  // instead of the callback.
  std::int32_t packVersion;
  bool calledBack;
  const char* version;
  const char* packageUrl;
};

const std::string kDeepVersion =
    R"({"version": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "packversion": 12})";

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
    SCOPED_TRACE(std::string(c.reply).substr(0, 80));
    HttpTestServer server([&](HttpExchange& e) { e.Respond(200, c.reply); });
    CenterServerManager* manager = CenterServerManager::Instance();
    // The same manager serves all cases, so the fields a reply fills are cleared and the address
    // of the new server is set each round.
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
    // Callback and box exclude each other: 12 against 11 gives the box, while 12 against 12, 11
    // against 12 or an unreadable number gives the callback.
    EXPECT_EQ(notices.Shown().size(), c.calledBack ? 0u : 1u);
    notices.Clear();
  }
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
  // A failed sending already calls back with nothing found, then the re-sent request calls again
  // with 105. Callers must therefore accept more than one call.
  manager->GetCdnData("103", [&](const std::string& v, const std::string&) { versions.push_back(v); });
  ASSERT_TRUE(StepUntil([&] { return versions.size() == 2; }));
  EXPECT_EQ(versions, (std::vector<std::string>{"", "105"}));
}

TEST_F(AccountServerTest, ANewerPackageBoxUpdatesThroughTheSdkAndQuits) {
  Script({R"({"packversion": 12, "version": "200"})"});
  manager->PackVersion = 11;
  manager->GetCdnData("103",
                      [](const std::string&, const std::string&) { FAIL() << "no callback expected"; });
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(notices.Shown().size(), 1u);
  EXPECT_EQ(notices.Shown().front().code, Brimwick::NoticeCode::VersionError);
  EXPECT_EQ(notices.Shown().front().text, "update!");
  // Showing the box does not quit yet; the OK answer is what calls updateGame through the SDK and
  // requests the quit.
  EXPECT_FALSE(Engine::Get().QuitRequested());
  EXPECT_TRUE(notices.Answer(0, Quillmore::MessageBox::DialogResult::OK));
  EXPECT_EQ(engine::AndroidDouble::Get().CallsTo("updateGame").size(), 1u);
  EXPECT_TRUE(Engine::Get().QuitRequested());
}

TEST_F(CenterServerManagerTest, DeviceIdentifierWithoutTheSdkIsEmpty) {
  engine::AndroidDouble::Reset();
  SDKInterface::ResetInstance();
  LogCapture log;
  CenterServerManager* manager = CenterServerManager::Instance();
  EXPECT_EQ(manager->ImeiOrIdfa(), "");
  EXPECT_EQ(manager->Mac(), "");
  EXPECT_EQ(manager->Ip(), "");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "The SDK gives no device identifier"));
}

TEST_F(CenterServerManagerTest, TheIpEndsBeforeItsZoneAndTheLoginTypeIsLogged) {
  auto& android = engine::AndroidDouble::Get();
  std::string address = "fe80::1%wlan0";
  // The lambda refers to address, so the new value assigned below reaches the next call; Ip has to
  // ask the bridge again for it.
  android.DefineMethod("activity", "getLocalIpAddress",
                       [&](const auto&, const auto&) { return engine::BridgeValue{address}; });
  CenterServerManager* manager = CenterServerManager::Instance();
  EXPECT_EQ(manager->Ip(), "fe80::1");
  address = "10.0.0.2";
  EXPECT_EQ(manager->Ip(), "10.0.0.2");
  LogCapture log;
  // The stored type keeps its line feed, but the logged one loses it, so the value cannot begin a
  // log line of its own.
  manager->SetLoginType("wx\nforged");
  EXPECT_EQ(manager->LoginType(), "wx\nforged");
  EXPECT_TRUE(log.Contains(LogLevel::Log, "LoginType: wxforged"));
}

// ---- encoders ----

TEST(CenterServerManagerEncodersTest, Vectors) {
  const std::pair<std::string, std::string> unicode[] = {
      {"Ab", "\\u0041\\u0062"},
      {"", ""},
      {"中", "\\u4e2d"},
      {"\xF0\x9F\x98\x80", "\\ud83d\\ude00"},  // a surrogate pair gives two escapes
  };
  // One escape per UTF-16 unit, four lower-case hex digits each. The emoji U+1F600 lies 0xF600
  // above 0x10000: its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give de00.
  for (const auto& [text, escaped] : unicode) EXPECT_EQ(CenterServerManager::StringToUnicode(text), escaped);
  EXPECT_EQ(CenterServerManager::StringToUnicode("Ab").size(), 12u);

  // UrlEncode escapes each UTF-8 byte, letters too, in lower-case hex. The login query is encoded
  // differently: letters stay and %2B has upper case.
  EXPECT_EQ(CenterServerManager::UrlEncode("a b"), "%61%20%62");
  EXPECT_EQ(CenterServerManager::UrlEncode("\n"), "%0a");
  EXPECT_EQ(CenterServerManager::UrlEncode("中"), "%e4%b8%ad");
  EXPECT_EQ(CenterServerManager::UrlEncode(""), "");

  CenterServerManager::GmSignKey = kGmTestKey;
  Config::User_Config::logoName = "zr5logo";
  // md5("game=zr5logouserid=u1serverno=7time=1700000000key=" + kGmTestKey), worked out apart.
  EXPECT_EQ(CenterServerManager::SignGM("u1", 7, 1700000000), "5ac609571faa8ea0ccd970f1cc9f55ec");
  // SignGM must run first: the masking knows this signature because it was made here.
  EXPECT_EQ(CenterServerManager::MaskSecrets("gm=5ac609571faa8ea0ccd970f1cc9f55ec"), "gm=***")
      << "a GM signature made here is masked wherever it appears";
  Config::User_Config::logoName.clear();
}

TEST_F(CenterServerManagerTest, DataCollectionHandsTheSdkItsJsonInOrder) {
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->Sid = 7;
  manager->ServerName = "一服";
  // The missing part name becomes null, serverId is a number because it comes from Sid, and the
  // quote and the two Chinese characters are escaped. Comparing whole strings fixes the key order
  // as well.
  manager->DataCollection("enterServer", std::string("35"), std::string("Amy\"B"), std::string("r1"),
                          std::nullopt, std::string("100"), std::string("2"), std::string("1700000000"),
                          std::string("1"), std::string("9"));
  const auto calls = engine::AndroidDouble::Get().CallsTo("dataCollection");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args.at(0), engine::BridgeValue{std::string("enterServer")});
  EXPECT_EQ(
      calls[0].args.at(1),
      engine::BridgeValue{std::string(
          R"({"level":"35","roleName":"Amy\"B","roleId":"r1","serverId":7,"serverName":"\u4e00\u670d",)"
          R"("partName":null,"balance":"100","vip":"2","createTime":"1700000000","levelTime":"1","score":"9"})")});
}

TEST_F(CenterServerManagerTest, TheTestLoginWorksOnlyInDevelopmentBuilds) {
  CenterServerManager::TestLoginReply = R"({"isSuc": true, "userID": "dev", "token": "t-SECRET"})";
  std::vector<std::string> users;
  SDKInterface::Instance().OnLoginSuc = [&](const LoginResult& r) { users.push_back(r.userID.value_or("")); };
  CenterServerManager* manager = CenterServerManager::Instance();
  {
    LogCapture log;
    manager->TestSdkLoginBack();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only in development builds"));
    // The refusal comes before the SDK's callback object is created.
    EXPECT_EQ(engine::SceneObject::Find("(sdk_callback)"), nullptr);
  }
  engine::DeviceFacts facts = engine::Device::Facts();
  facts.developmentBuild = true;
  engine::Device::Set(facts);
  manager->TestSdkLoginBack();
  EXPECT_EQ(users, std::vector<std::string>{"dev"});
  EXPECT_NE(engine::SceneObject::Find("(sdk_callback)"), nullptr);
}

// ---- what the log sees ----

TEST(CenterServerManagerMaskTest, SecretValuesNeverReachTheLog) {
  CenterServerManager::AccountSignKey = kAccountTestKey;
  CenterServerManager::GmSignKey = kGmTestKey;
  // Left is the text, right what may be logged. Names match as a whole: token is masked, but
  // mytoken, tokens and signature stay. A value reaches to its real end past an escaped quote, a
  // cut-off value is hidden to the end of the text, and a number turns into a quoted mask. The two
  // test keys are hidden in running text as well, which is why they are set first.
  const std::pair<std::string, std::string> cases[] = {
      {"appID=74&token=abc&userID=u&token_id=t1&pid=3", "appID=74&token=***&userID=u&token_id=***&pid=3"},
      {"token=abc", "token=***"},
      {"x?sign=0123abcd&sdktype=4", "x?sign=***&sdktype=4"},
      {"a=1&tokenId=q&game_sign=g&key=k", "a=1&tokenId=***&game_sign=***&key=***"},
      {"mytoken=abc&tokens=x&signs=y", "mytoken=abc&tokens=x&signs=y"},
      {R"({"data":{"token":"s3cr\"et","access_token" : "a-b","accountName":"n"}})",
       R"({"data":{"token":"***","access_token" : "***","accountName":"n"}})"},
      {R"({"token":12345})", R"({"token":"***"})"},
      {R"({"game_sign": "gs", "sign":"x", "signature":"keep"})",
       R"({"game_sign": "***", "sign":"***", "signature":"keep"})"},
      {R"({"data":"{\"token\":\"inner\"}"})", R"({"data":"{\"token\":\"***\"}"})"},  // JSON inside a string
      {R"({"token":"cut)", R"({"token":"***")"},
      {std::string("key used: ") + kAccountTestKey, "key used: ***"},
      {std::string("gm ") + kGmTestKey + ".", "gm ***."},
      {"line\nbreak\x1b[31m\x7f\xc2\x85.", "linebreak[31m."},  // controls go; a C1 in UTF-8 too
      {"中文 stays", "中文 stays"},
      {"no secrets here", "no secrets here"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(CenterServerManager::MaskSecrets(text), masked) << text;
}

TEST(CenterServerManagerMaskTest, LoggedTextIsCutAtAWholeCharacter) {
  // The three bytes of the character would start at the last allowed byte, so it is left out
  // whole; its 3 bytes and the 4 of tail make the 7 more bytes.
  const std::string longText = std::string(CenterServerManager::kMaxLoggedText - 1, 'a') + "中" + "tail";
  const std::string logged = CenterServerManager::LoggedText(longText);
  EXPECT_EQ(logged, std::string(CenterServerManager::kMaxLoggedText - 1, 'a') + "... (7 more bytes)");
  EXPECT_EQ(CenterServerManager::LoggedText("short"), "short");
}

}  // namespace
