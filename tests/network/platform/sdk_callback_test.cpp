/*
 * Follows answers from the Android SDK back into the game. A message sent to the scene object
 * "(sdk_callback)" waits for the next engine step, then runs the named SDKCallback method, which
 * parses the JSON where it needs to and calls the matching handler slot on the shared
 * SDKInterface. Some tests script an activity method to cover that whole path, while others call
 * the callback or its parser directly. InitCallback has to run before a message is delivered,
 * since it provides the object the message is addressed to.
 */
#include "network/platform/sdk_callback.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "engine/scene/scenes.h"
#include "network/platform/sdk_interface.h"
#include "tests/network/platform/sdk_test_fixture.h"

namespace {

using engine::AndroidDouble;
using engine::AndroidSide;
using engine::BridgeValue;

class SDKCallbackTest : public zr5::test::SdkTest {};

TEST_F(SDKCallbackTest, ALoginAnsweredByTheSdkReachesTheHandlerWithoutLoggingTheToken) {
  SDKCallback::InitCallback();
  // The scripted login answers from inside the call itself, yet the handler must still not run
  // until the engine steps.
  android.DefineMethod("activity", "login", [](const AndroidSide& side, const std::vector<BridgeValue>&) {
    side.SendMessage("(sdk_callback)", "OnLoginSuc",
                     R"({"isSuc":true,"userID":1001,"token":"s3cr3t-token","username":"amy"})");
    return BridgeValue{};
  });
  std::vector<LoginResult> logins;
  SDKInterface::Instance().OnLoginSuc = [&](const LoginResult& r) { logins.push_back(r); };
  engine::LogCapture log;
  SDKInterface::Instance().Login();
  EXPECT_TRUE(logins.empty());  // the answer comes with the next frame
  engine::Engine::Get().Step(0.02f);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0].isSuc);
  EXPECT_FALSE(logins[0].isSwitchAccount);
  // The message carries userID as the JSON number 1001, and the result holds it as text.
  EXPECT_EQ(logins[0].userID, "1001");
  EXPECT_EQ(logins[0].token, "s3cr3t-token");
  EXPECT_EQ(logins[0].username, "amy");
  EXPECT_EQ(logins[0].sdkUserID, std::nullopt);
  EXPECT_EQ(logins[0].extension, std::nullopt);
  // Finding both log lines proves that the callback did log, so the missing token below is not
  // just the result of an empty log.
  EXPECT_TRUE(log.Contains("Callback->OnLoginSuc1"));
  EXPECT_TRUE(log.Contains("Callback->OnLoginSuc2"));
  EXPECT_FALSE(log.Contains("s3cr3t"));
}

TEST_F(SDKCallbackTest, LoginMessagesParseByTheValuesTextForm) {
  struct Case {
    const char* json;
    bool ok;
    bool isSuc;
    bool isSwitchAccount;
  };
  // A flag is judged by its text, ignoring case: "TRUE" and true both pass, while 1 and "yes"
  // match neither word and fail the whole parse. A missing flag defaults to false, but an explicit
  // null is an error, as is a root that is not an object.
  const Case cases[] = {
      {R"({})", true, false, false},
      {R"({"isSuc":"TRUE","isSwitchAccount":"False"})", true, true, false},
      {R"({"isSuc":false,"isSwitchAccount":true})", true, false, true},
      {R"({"isSuc":"yes"})", false, false, false},
      {R"({"isSuc":1})", false, false, false},
      {R"({"isSuc":null})", false, false, false},
      {R"([1,2])", false, false, false},
      {R"(not json)", false, false, false},
      {R"("text")", false, false, false},
  };
  for (const Case& c : cases) {
    auto r = SDKCallback::ParseLoginResult(c.json);
    EXPECT_EQ(r.has_value(), c.ok) << c.json;
    if (r) {
      EXPECT_EQ(r->isSuc, c.isSuc) << c.json;
      EXPECT_EQ(r->isSwitchAccount, c.isSwitchAccount) << c.json;
    }
  }
  // Text fields accept other JSON types: 12.5 and true become their text, and a nested object
  // becomes compact JSON. Null gives no value, which stays distinct from the empty string kept for
  // username.
  auto texts = SDKCallback::ParseLoginResult(
      R"({"sdkUserID":12.5,"sdkUsername":true,"tokenId":null,"extension":{"a":[1]},"username":""})");
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->sdkUserID, "12.5");
  EXPECT_EQ(texts->sdkUsername, "true");
  EXPECT_EQ(texts->tokenId, std::nullopt);
  EXPECT_EQ(texts->extension, R"({"a":[1]})");
  EXPECT_EQ(texts->username, "");
}

TEST_F(SDKCallbackTest, UnreadableAnswersAreLoggedAndRaiseNothing) {
  SDKCallback* callback = SDKCallback::InitCallback();
  int raised = 0;
  SDKInterface::Instance().OnLoginSuc = [&](const LoginResult&) { ++raised; };
  SDKInterface::Instance().OnPaySuc = [&](const PayResult&) { ++raised; };
  engine::LogCapture log;
  callback->OnLoginSuc("{token:leaked");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The data parse error."));
  // A login answer can hold a token, so its error leaves the payload out; the payment error below
  // includes it.
  EXPECT_FALSE(log.Contains("leaked"));
  log.Clear();
  callback->OnPaySuc("<order 7>");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The data parse error.<order 7>"));
  EXPECT_EQ(raised, 0);
}

TEST_F(SDKCallbackTest, AnswersRaiseTheirSlotsAndEmptySlotsDropThem) {
  SDKCallback* callback = SDKCallback::InitCallback();
  SDKInterface& sdk = SDKInterface::Instance();
  // These three answers arrive while the slots are empty. The counts checked at the end show that
  // they were dropped, not kept for handlers set later.
  callback->OnLogout();
  callback->OnPaySuc(R"({"productID":"p1"})");
  callback->OnCompleteIAP();
  int logouts = 0, iaps = 0;
  std::vector<PayResult> pays;
  sdk.OnLogout = [&] { ++logouts; };
  sdk.OnCompleteIAP = [&] { ++iaps; };
  sdk.OnPaySuc = [&](const PayResult& r) { pays.push_back(r); };
  // Switching the login raises the same slot as a logout, which is why two logouts are counted.
  callback->OnSwitchLogin();
  callback->OnLogout();
  callback->OnCompleteIAP();
  callback->OnPaySuc(R"({"productID":"p1","productName":"Gems","extra":1})");
  EXPECT_EQ(logouts, 2);
  EXPECT_EQ(iaps, 1);
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_EQ(pays[0].productID, "p1");
  EXPECT_EQ(pays[0].productName, "Gems");
  // The unknown key "extra" is ignored and does not end up in extension.
  EXPECT_EQ(pays[0].extension, std::nullopt);
}

TEST_F(SDKCallbackTest, InitMarksTheSdkReady) {
  android.DefineMethod("activity", "initSDK", [](const AndroidSide& side, const std::vector<BridgeValue>&) {
    // The payload is not JSON, so becoming ready cannot depend on parsing it.
    side.SendMessage("(sdk_callback)", "OnInitSuc", "anything");
    return BridgeValue{};
  });
  SDKCallback::InitCallback();
  SDKInterface::Instance().Init();
  EXPECT_FALSE(SDKInterface::sdkInit);
  engine::Engine::Get().Step(0.02f);
  EXPECT_TRUE(SDKInterface::sdkInit);
}

TEST_F(SDKCallbackTest, TheCallbackObjectIsMadeOnceAndSurvivesSceneLoads) {
  engine::Scenes::Register("Next", [] { engine::SceneObject::Create("in next"); });
  SDKCallback* first = SDKCallback::InitCallback();
  EXPECT_EQ(SDKCallback::InitCallback(), first);
  engine::Scenes::Load("Next");
  engine::Engine::Get().Step(0.02f);
  engine::Engine::Get().Step(0.02f);
  // Confirms that the scene really changed; otherwise finding the old object would prove nothing
  // about surviving a load.
  ASSERT_EQ(engine::Scenes::ActiveName(), "Next");
  engine::SceneObject* host = engine::SceneObject::Find("(sdk_callback)");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetComponent<SDKCallback>(), first);
  EXPECT_EQ(SDKCallback::InitCallback(), first);
}

TEST_F(SDKCallbackTest, AnExistingObjectGetsTheComponent) {
  engine::SceneObject* host = engine::SceneObject::Create("(sdk_callback)");
  SDKCallback* callback = SDKCallback::InitCallback();
  // The object is found by name and given the component, so messages to that name have a single
  // receiver.
  EXPECT_EQ(callback->GetSceneObject(), host);
}

TEST_F(SDKCallbackTest, MemoryWarningsNoteTheTimeAtMostEveryThirtySeconds) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  SDKCallback* callback = SDKCallback::InitCallback();
  engine::Engine::Get().Step(1);
  callback->OnMemoryWarning();
  EXPECT_FLOAT_EQ(callback->lastWarningTime, 1);
  engine::Engine::Get().Step(10);
  // At 11 s only 10 s have passed since the warning noted at 1 s, so the time stays as it is.
  callback->OnMemoryWarning();
  EXPECT_FLOAT_EQ(callback->lastWarningTime, 1);
  engine::Engine::Get().Step(25);
  callback->OnMemoryWarning();
  // The wait counts from the last noted warning, not the last one received: 36 - 1 = 35 s is long
  // enough, whereas 36 - 11 = 25 s would not be.
  EXPECT_FLOAT_EQ(callback->lastWarningTime, 36);
}

}  // namespace
