// The account client from the scripts' side: a login driven through the binding, over HTTPS to a scripted
// account server, fills what the scripts read, and failed sendings show their boxes and still call back.
// GCC 12 warns of std::regex's own state (std::function) as maybe uninitialised once the code is
// instrumented for the sanitizers at -O1 (a false positive inside libstdc++); it must be off before the
// first standard header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/script_log.h"
#include "engine/net/http.h"
#include "engine/platform/android_double.h"
#include "foundation/config/user_config.h"
#include "foundation/services/recording_notices.h"
#include "network/account/center_server_manager.h"
#include "network/account/secret_logs.h"
#include "network/platform/sdk_interface.h"
#include "startup/lua_bindings.h"
#include "support/http_test_server.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "support/test_certificates.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;
using zr5::test::HttpExchange;

// The initialiser runs before main, so the watch is registered before the first test starts.
// GoogleTest takes ownership of the environment and must be the one to delete it; the pointer
// exists only to give the call a place to run, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const kSecretLogWatch =
    ::testing::AddGlobalTestEnvironment(new zr5::test::SecretLogWatch);

// Each test gets its own HTTPS server, certificates and Lua state. Members are built in
// declaration order and destroyed in reverse, and several depend on earlier ones, so they can't be
// reordered freely.
class LuaAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CenterServerManager::AccountSignKey = zr5::test::kAccountTestKey;
    android.DefineClass(SDKInterfaceAndroid::activityClass);
    android.DefineStaticObject(SDKInterfaceAndroid::activityClass, "currentActivity", "activity");
    android.DefineMethod("activity", "getIMEI",
                         [](const auto&, const auto&) { return engine::BridgeValue{std::string("imei-1")}; });
    // The settings are copied, changed and written back, so that adding the test CA leaves the
    // other HTTP settings as they were.
    engine::HttpSettings settings = engine::Http::Settings();
    settings.extraCaFile = certs.caCertificate.string();
    engine::Http::SetSettings(settings);
    BindAll(lua);
    // The handler picks its reply by request index and ignores the path, so both addresses draw
    // from the same list of replies.
    CenterServerManager::Instance()->url = server.Url("/api.php");
    CenterServerManager::Instance()->cdnUrl = server.Url("/cdnApi.php");
  }
  // The Lua state is closed first, while the objects that scripts refer to still exist. The rest
  // puts back process-wide state that would otherwise leak into the next test.
  void TearDown() override {
    lua.Close();
    SDKInterface::ResetInstance();
    engine::AndroidDouble::Reset();
    engine::Engine::Reset();
    engine::Http::ResetSettings();
    Config::User_Config::serverList.reset();
    Config::User_Config::lastServerList.reset();
    Config::User_Config::roleInfoList.reset();
    Config::User_Config::use_dadian = 1;
  }
  // Takes the lock because the server's handler reads the list too. The list must not be empty:
  // the handler clamps to size() - 1, which would wrap around for zero replies.
  void Script(std::vector<std::string> replies) {
    std::lock_guard lock(mutex);
    this->replies = std::move(replies);
  }
  // Steps frames until no sending is in flight (bounded by real time spent on the server).
  bool WaitIdle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // Tested before stepping, so a call with nothing in flight returns true without running a
      // frame.
      if (CenterServerManager::Instance()->PendingCount() == 0) return true;
      // The step has a zero delta: a slow server costs more loops but adds no game time.
      engine::Engine::Get().Step(0.0f);
      std::this_thread::yield();
    }
    // The time ran out with a sending still pending. Callers wrap the result in ASSERT_TRUE, so
    // that later checks don't read half-finished state.
    return false;
  }
  std::string Target(std::size_t i) const { return server.Requests().at(i).target; }

  zr5::test::TempPackage package;
  // Gives the tip text for error code 5; the error-code test expects this text in the box.
  zr5::test::RecordedNotices notices{{"ERROR_CODE_5", "bad password"}};
  engine::AndroidDouble& android = engine::AndroidDouble::Get();
  engine::LuaState lua;
  // Must come before certs, whose initialiser writes into this folder.
  zr5::test::TempFolder folder;
  zr5::test::TestCertificates certs = zr5::test::MakeTestCertificates(folder.Path());
  std::mutex mutex;
  std::vector<std::string> replies = {"{}"};
  // Declared last, so it is built after and destroyed before the mutex, the replies and the
  // certificate files that it uses.
  zr5::test::HttpTestServer server{
      [this](HttpExchange& e) {
        std::string reply;
        {
          // The lock covers only the copy; answering happens outside it, so a slow exchange can't
          // block Script().
          std::lock_guard lock(mutex);
          // Requests past the end of the list get the last reply again. With three replies,
          // indexes 0, 1, 2, 3 give replies 0, 1, 2, 2; with one reply, every request gets it.
          reply = replies[std::min<std::size_t>(static_cast<std::size_t>(e.Index()), replies.size() - 1)];
        }
        // The word "drop" stands for a failed sending: the exchange ends without an HTTP response.
        if (reply == "drop") return e.Drop();
        e.Respond(200, reply);
      },
      zr5::test::TlsFiles{certs.serverCertificate, certs.serverKey}};
};

TEST_F(LuaAccountTest, ScriptsLogInAndReadTheServerAndRoleLists) {
  // The servers are listed as 3, 10, 7 on purpose: the second entry is 10 as received but 7 once
  // sorted, so the two lists the script reads can be told apart.
  Script({R"({"errorCode": 0, "data": {"accountName": "amy", "token": "t2-SECRET", "isWhite": true,
      "serverList": [{"sid": 3, "name": "three"}, {"sid": 10, "name": "ten"}, {"sid": 7, "name": "seven",
                      "addr": "127.0.0.1", "port": "18531"}],
      "roleInfoList": [{"id": 1, "sid": 7, "roleLv": 35}]}})"});
  // The results go into Lua globals because the callback runs later, during WaitIdle, and the C++
  // side reads them afterwards.
  lua.DoString(R"(
    local csm = CenterServerManager.Instance
    csm.Pid = 3
    csm.UserID = "u1"
    csm.Token = "t1-SECRET"
    csm.TokenId = "tid-SECRET"
    csm.LoginType = "guest"
    calls = 0
    csm:LoginRequest(function()
      calls = calls + 1
      name = CenterServerManager.Instance.AccountName
      local order = {}
      for i, s in ipairs(CenterServerManager.Instance.ServerList) do order[i] = s.sid end
      first = order[1]
      firstName = CenterServerManager.Instance.ServerList[2].name
      level = User_Config.serverList[2].playerLevel
      roles = #CenterServerManager.Instance.RoleInfoList
    end)
  )");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Eval<int>(lua, "calls"), 1);
  EXPECT_EQ(Eval<std::string>(lua, "name"), "amy");
  EXPECT_EQ(Eval<int>(lua, "first"), 3) << "the reply's array as read";
  EXPECT_EQ(Eval<std::string>(lua, "firstName"), "ten");
  // The level comes from the role entry with sid 7, so this also shows that roles are matched to
  // servers by sid.
  EXPECT_EQ(Eval<int>(lua, "level"), 35) << "server 7, second after sorting";
  EXPECT_EQ(Eval<int>(lua, "roles"), 1);
  EXPECT_EQ(Eval<std::string>(lua, "CenterServerManager.Instance.Token"), "t2-SECRET");
  // The request still carries the token set by the script, although the reply has replaced it
  // since. The search ends at "sign=", so the signature's value isn't fixed here.
  EXPECT_NE(Target(0).find("userID=u1&token=t1-SECRET&imeiOrIdfa=imei-1&method=login&pid=3&sign="),
            std::string::npos)
      << Target(0);
  EXPECT_NE(Target(0).find("&logintype=guest&"), std::string::npos);
}

TEST_F(LuaAccountTest, TwoErrorsThenAReplyShowTwoBoxesAndCallTheScriptThreeTimes) {
  // One LoginRequest leads to three sendings: requests 0 and 1 are dropped and request 2 is
  // answered.
  Script({"drop", "drop", R"({"data": {"accountName": "third"}})"});
  lua.DoString(R"(
    seen = {}
    CenterServerManager.Instance:LoginRequest(function()
      table.insert(seen, CenterServerManager.Instance.AccountName)
    end)
  )");
  ASSERT_TRUE(WaitIdle());
  // table.insert with nil would not lengthen the table, so a count of 3 also shows that
  // AccountName was not nil after the two failures.
  EXPECT_EQ(Eval<int>(lua, "#seen"), 3);
  EXPECT_EQ(Eval<std::string>(lua, "seen[3]"), "third");
  // The whole list is compared, so a third box after the successful reply would fail the test.
  EXPECT_EQ(notices.Texts(), (std::vector<std::string>{"登陆超时", "登陆超时"}));
}

TEST_F(LuaAccountTest, AnErrorCodeShowsItsTipAndAScriptErrorInTheCallbackIsContained) {
  Script({R"({"errorCode": 5})"});
  lua.DoString("CenterServerManager.Instance:LoginRequest(function() error('script bug') end)");
  // Capturing can start after the request is made, because the callback only runs while WaitIdle
  // steps the engine.
  engine::LogCapture log;
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(notices.Texts(), std::vector<std::string>{"bad password"});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "script bug"));
}

// Every script-visible member, reached from a script.
TEST_F(LuaAccountTest, EveryPropertyAndOperationIsReachable) {
  android.DefineMethod("activity", "getMacAddr",
                       [](const auto&, const auto&) { return engine::BridgeValue{std::string("aa:bb")}; });
  // The address carries an interface suffix; the script is expected to see only the part before
  // the percent sign.
  android.DefineMethod("activity", "getLocalIpAddress", [](const auto&, const auto&) {
    return engine::BridgeValue{std::string("10.0.0.1%eth0")};
  });
  android.DefineMethod("activity", "dataCollection",
                       [](const auto&, const auto&) { return engine::BridgeValue{}; });
  // One reply serves every request below, so it holds the fields of several queries at once: the
  // notice list, the order id and the button state.
  Script({R"({"errorCode": 0, "data": {"data": ["n1"], "cpOrderId": "X9", "subject": "S", "guanwang": 0}})"});
  // Each property is written and read back at once, and the names that differ are collected, so
  // one failure reports them all. The three lists must still be nil, as no login has filled them.
  lua.DoString(R"(
    local c = CenterServerManager.Instance
    local written = {
      AppID = 75, ChannelID = 2, UserID = "u", Token = "t-SECRET", TokenId = "ti-SECRET", Method = "", Pid = 3,
      Time = "1", PaySubject = "p", AccountName = "a", AccName = "an", ShowAccount = false, VersionView = false,
      Access_token = "at-SECRET", Channel_id = 4, Sid = 7, ServerName = "s", Version = "v", PackageUrl = "pu",
      NotifyUrl = "nu", GuanwangBtnState = 1, KefuBtnState = 0, BugmsgBtnState = 1, GameSign = "gs-SECRET",
      Checking = 1, PackVersion = 11, IsWhite = false, LoginType = "lt",
    }
    mismatches = {}
    for k, v in pairs(written) do
      c[k] = v
      if c[k] ~= v then table.insert(mismatches, k) end
    end
    lists = (c.LastServer == nil and 1 or 0) + (c.ServerList == nil and 1 or 0) + (c.RoleInfoList == nil and 1 or 0)
    imei, mac, ip, sign = c.ImeiOrIdfa, c.Mac, c.Ip, c.Sign
    answers = {}
    c:StepLogRequest(1)
    c:LoginInfoLog("n", "r")
    c:GetNoticeInfo(function(t) answers.notice = t end)
    c:ChatMonitor("n", "r", "m", 1)
    c:SetLastServer()
    c:CreateRoleInfo("n", 1, "r", 0)
    c:UpgradeInfo("n", "r", 2)
    c:UpdateRoleInfo("n", "r", 2, 0, "m")
    c:ButtonControll()
    c:AddOrderInfo(1, "r", 2, function(id) answers.order = id end)
    c:GetCdnData("103", function(v, p) answers.cdn = true end)
    c:DataCollection("enterServer", "1", "n", "r", nil, "0", "0", "0", "0", "0")
    c:TestSdkLoginBack()
    gm = CenterServerManager.SignGM("u", 1, 2)
    encoded = CenterServerManager.UrlEncode("a b")
  )");
  EXPECT_EQ(Eval<int>(lua, "#mismatches"), 0) << Eval<std::string>(lua, "table.concat(mismatches, ',')");
  EXPECT_EQ(Eval<int>(lua, "lists"), 3);
  EXPECT_EQ(Eval<std::string>(lua, "imei"), "imei-1");
  EXPECT_EQ(Eval<std::string>(lua, "mac"), "aa:bb");
  EXPECT_EQ(Eval<std::string>(lua, "ip"), "10.0.0.1");
  EXPECT_EQ(Eval<std::string>(lua, "sign"), CenterServerManager::Instance()->Sign());
  EXPECT_EQ(Eval<int>(lua, "#gm"), 32);
  // Letters are escaped as well as the space: a is 61, the space 20 and b 62 in hexadecimal.
  EXPECT_EQ(Eval<std::string>(lua, "encoded"), "%61%20%62");
  ASSERT_TRUE(WaitIdle());
  // StepLogRequest to AddOrderInfo make ten requests and GetCdnData the eleventh. DataCollection
  // goes to the Android activity instead, and TestSdkLoginBack sends nothing.
  EXPECT_EQ(server.RequestCount(), 11u) << "ten reports and queries and the content version";
  // The script receives the inner array as JSON text, not as a table.
  EXPECT_EQ(Eval<std::string>(lua, "answers.notice"), "[\"n1\"]");
  EXPECT_EQ(Eval<std::string>(lua, "answers.order"), "X9");
  EXPECT_TRUE(Eval<bool>(lua, "answers.cdn"));
  EXPECT_EQ(android.CallsTo("dataCollection").size(), 1u);
  EXPECT_EQ(CenterServerManager::Instance()->KefuBtnState, 0);
  // The script wrote 1, so the 0 can only come from the reply's guanwang field.
  EXPECT_EQ(CenterServerManager::Instance()->GuanwangBtnState, 0) << "the button reply";
}

}  // namespace
}  // namespace Brimwick
