/*
 * Drives SDKInterface against a scripted Android side and checks which activity methods it calls,
 * with what arguments, and what it answers when a call fails. A test defines the activity methods
 * it needs as lambdas on the fixture's `android`, calls the shared instance, then reads the
 * recorded calls, the returned value or the static status. Status and instance are process-wide,
 * so the fixture's TearDown resets both, and no test may count on what an earlier one left.
 */
#include "network/platform/sdk_interface.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "tests/network/platform/sdk_test_fixture.h"

namespace {

using engine::AndroidDouble;
using engine::AndroidSide;
using engine::BridgeValue;

class SDKInterfaceTest : public zr5::test::SdkTest {
 protected:
  // Defines `method` on the activity as a stub that copies the status at the moment of the call
  // and answers an empty BridgeValue. Reading the status after the flow has returned could not
  // tell whether it was set before or after the call.
  void NoteStatus(const std::string& method) {
    android.DefineMethod(kActivity, method,
                         [this, method](const AndroidSide&, const std::vector<BridgeValue>&) {
                           statusAtCall[method] = SDKInterface::status;
                           return BridgeValue{};
                         });
  }

  std::map<std::string, int> statusAtCall;
};

TEST_F(SDKInterfaceTest, FlowsSetTheStatusBeforeTheyCallTheActivity) {
  struct Case {
    const char* method;
    std::function<void(SDKInterface&)> call;
    SDKStatus status;
  };
  const Case cases[] = {
      {"login", [](SDKInterface& s) { s.Login(); }, SDKStatus::Login},
      {"logout", [](SDKInterface& s) { EXPECT_TRUE(s.Logout()); }, SDKStatus::Logout},
      {"exit", [](SDKInterface& s) { EXPECT_TRUE(s.SDKExit()); }, SDKStatus::Exit},
      {"orderAndPay", [](SDKInterface& s) { s.OrderAndPay(PayParams{}); }, SDKStatus::OrderAndPay},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so that the previous flow's status can't pass for this one's.
    SDKInterface::status = 0;
    NoteStatus(c.method);
    c.call(SDKInterface::Instance());
    EXPECT_EQ(statusAtCall[c.method], static_cast<int>(c.status)) << c.method;
    EXPECT_EQ(android.CallsTo(c.method).size(), 1u) << c.method;
  }
  // The other calls leave the status alone.
  NoteStatus("switchLogin");
  NoteStatus("initSDK");
  SDKInterface::Instance().SwitchLogin();
  SDKInterface::Instance().Init();
  // The last case left OrderAndPay behind; finding it again after both calls shows that neither
  // changed it.
  EXPECT_EQ(SDKInterface::status, static_cast<int>(SDKStatus::OrderAndPay));
}

TEST_F(SDKInterfaceTest, ThePayJsonOfAnEmptyRecordHasTheTwentyTwoKeysInOrder) {
  // Here the stub only gives the activity an orderAndPay to call; the status it notes is not read.
  NoteStatus("orderAndPay");
  SDKInterface::Instance().OrderAndPay(PayParams{});
  const auto calls = android.CallsTo("orderAndPay");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 1u);
  const std::string json = std::get<std::string>(calls[0].args[0]);
  // Compared as raw text because the key order counts, as does the split between unset texts,
  // which are null, and unset numbers, which are 0.
  EXPECT_EQ(json,
            R"({"productId":null,"productName":null,"productDesc":null,"price":0,"ratio":0,"buyNum":0,)"
            R"("coinNum":0,"serverId":null,"serverName":null,"roleId":null,"roleName":null,"roleLevel":0,)"
            R"("payNotifyUrl":null,"vip":null,"extension":null,"union":null,"gameSign":null,"gameGuid":null,)"
            R"("rechangeId":null,"roleCreateTime":null,"appId":0,"notifyUrl":null})");
  const auto parsed = nlohmann::ordered_json::parse(json);
  EXPECT_EQ(parsed.size(), 22u);
}

TEST_F(SDKInterfaceTest, ThePayJsonEscapesEverythingOutsidePrintableAscii) {
  PayParams p;
  p.productName = "\xe5\x85\x83\xe5\xae\x9d";  // two CJK characters
  p.roleName = "a\"b\\c/d\n\x7f";
  // U+1F600 minus 0x10000 is 0xF600: the upper ten bits give 0xD83D, the lower ten 0xDE00.
  p.extension = "\xf0\x9f\x98\x80";  // beyond the basic plane: a surrogate pair
  p.vip = "\xff";                    // invalid UTF-8
  p.price = -5;
  p.appId = 2147483647;
  const std::string json = SDKInterface::Instance().encodePayParams(p);
  EXPECT_NE(json.find(R"("productName":"\u5143\u5b9d")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("roleName":"a\"b\\c/d\u000a\u007f")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("extension":"\ud83d\ude00")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("vip":"\ufffd")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("price":-5)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("appId":2147483647)"), std::string::npos) << json;
  // Reading the text back shows that the escapes, surrogate pair included, give the original UTF-8
  // again.
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed["productName"], "\xe5\x85\x83\xe5\xae\x9d");
  EXPECT_EQ(parsed["extension"], "\xf0\x9f\x98\x80");
}

TEST_F(SDKInterfaceTest, FailedCallsAreLoggedAndAnswerTheirDefaults) {
  engine::LogCapture log;
  SDKInterface& sdk = SDKInterface::Instance();
  // No activity method is defined yet, so the calls from here to UpdateGame all fail on the
  // Android side.
  EXPECT_FALSE(sdk.IsRealName());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "isRealName"));
  // The default is not false everywhere: a failed exit, logout or account centre answers true, and
  // the status is set even though the call failed.
  EXPECT_TRUE(sdk.SDKExit());
  EXPECT_EQ(SDKInterface::status, static_cast<int>(SDKStatus::Exit));
  EXPECT_TRUE(sdk.Logout());
  EXPECT_TRUE(sdk.ShowAccountCenter());
  EXPECT_EQ(sdk.GetAge(), 0);
  EXPECT_EQ(sdk.GetIMEI(), std::nullopt);
  EXPECT_FALSE(sdk.IsSupportExit());
  // Nothing to compare here: an exception escaping from either call would fail the test.
  sdk.Init();
  sdk.UpdateGame();
  // An error inside the Android side, and an answer of the wrong kind, count as failures too.
  android.DefineMethod(kActivity, "isAudlt",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) -> BridgeValue {
                         throw std::runtime_error("crashed");
                       });
  // The text "19" is not converted to a number; GetAge falls back to 0.
  android.DefineMethod(kActivity, "getAge", [](const AndroidSide&, const std::vector<BridgeValue>&) {
    return BridgeValue(std::string("19"));
  });
  EXPECT_FALSE(sdk.IsAudlt());
  EXPECT_EQ(sdk.GetAge(), 0);
}

TEST_F(SDKInterfaceTest, QuestionsAndDeviceTextsComeFromTheActivity) {
  auto answer = [&](const std::string& method, BridgeValue value) {
    // The inner lambda copies `value`, because the stub runs after `answer` has returned and its
    // parameter is gone.
    android.DefineMethod(kActivity, method,
                         [value](const AndroidSide&, const std::vector<BridgeValue>&) { return value; });
  };
  answer("isRealName", true);
  answer("getAge", std::int32_t{17});
  answer("getLocalIpAddress", std::string("fe80::1%wlan0"));
  answer("getMacAddr", std::string("02:00:00:00:00:00"));
  // The text getter turns an empty BridgeValue into nullopt, not into an empty string.
  answer("getPhoneNumber", BridgeValue{});
  answer("dataCollection", BridgeValue{});
  SDKInterface& sdk = SDKInterface::Instance();
  EXPECT_TRUE(sdk.IsRealName());
  EXPECT_EQ(sdk.GetAge(), 17);
  EXPECT_EQ(sdk.GetIpAddr(), "fe80::1%wlan0");
  EXPECT_EQ(sdk.GetMacAddr(), "02:00:00:00:00:00");
  EXPECT_EQ(sdk.GetPhoneNumber(), std::nullopt);
  sdk.DataCollection("enterGame", "{\"level\":3}");
  const auto calls = android.CallsTo("dataCollection");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args,
            (std::vector<BridgeValue>{std::string("enterGame"), std::string("{\"level\":3}")}));
  // Drops the calls made so far, so the empty list below speaks for HttpRequest alone.
  android.ClearCalls();
  sdk.HttpRequest("x");
  EXPECT_TRUE(android.Calls().empty());
}

TEST_F(SDKInterfaceTest, WithoutTheActivityEveryUseFailsUntilItIsThere) {
  // Takes away the class and the object that SetUp defined.
  AndroidDouble::Reset();
  EXPECT_THROW(SDKInterface::Instance(), engine::AndroidError);
  // The second throw shows that a failed creation leaves no half-made instance behind; once the
  // activity is there, the same call succeeds without ResetInstance.
  EXPECT_THROW(SDKInterface::Instance(), engine::AndroidError);
  AndroidDouble::Get().DefineClass(SDKInterfaceAndroid::activityClass);
  AndroidDouble::Get().DefineStaticObject(SDKInterfaceAndroid::activityClass, "currentActivity", kActivity);
  EXPECT_NO_THROW(SDKInterface::Instance());
  EXPECT_EQ(&SDKInterface::Instance(), &SDKInterface::Instance());
}

}  // namespace
