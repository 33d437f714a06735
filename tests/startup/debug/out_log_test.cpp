/*
 * Checks how OutLog stamps texts with time and frame and passes them to the debug console. The
 * tests move a fake clock, send texts directly, through HandleLog or through the engine's log, and
 * compare the console's lines. Clock and console are static state, so the set-up installs the one
 * and clears the other before each test.
 */
#include "startup/debug/out_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/consoles.h"

namespace {

using std::chrono::system_clock;

// A stepped wall clock: 2024-03-05 at 09:07:03.045 local time, moved by the tests.
class OutLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 3;
    // A negative value lets mktime work out whether daylight saving time applies, which keeps the
    // local hour at 9.
    local.tm_isdst = -1;
    // time_t carries whole seconds here, so the milliseconds are added afterwards.
    now = system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(45);
    // The lambda reads the member at each call, so changing now moves the clock. It captures the
    // fixture, so it must be removed before the fixture goes away.
    OutLog::SetClock([this] { return now; });
    engine::DebugConsole::Clear();
  }
  void TearDown() override {
    OutLog::SetClock(nullptr);
    engine::Engine::Reset();
  }
  static std::vector<std::string> Lines() {
    const auto& lines = engine::DebugConsole::Lines();
    return {lines.begin(), lines.end()};
  }

  system_clock::time_point now;
};

TEST_F(OutLogTest, ThePrefixHasTheTimeWithoutLeadingZerosTheMillisecondAndTheFrame) {
  EXPECT_EQ(OutLog::Prefix(), "9:7:3.45-0:");
  // 1000 steps leave 1000 % 999 = 1 as the frame number, and 3.045 s + 0.955 s carries into second
  // 4 with millisecond 0.
  for (int i = 0; i < 1000; ++i) engine::Engine::Get().Step(0.01f);
  now += std::chrono::hours(14) + std::chrono::milliseconds(955);
  EXPECT_EQ(OutLog::Prefix(), "23:7:4.0-1:") << "the frame count is taken modulo 999";
  OutLog::FormatString2DebugConsole("hello");
  EXPECT_EQ(Lines(), std::vector<std::string>{"23:7:4.0-1: hello"});
}

TEST_F(OutLogTest, AMessageIsNeverPrefixedTwice) {
  OutLog::FormatString2DebugConsole("9:7:3.45-0: already");
  // The same message later: its prefix is an earlier one, still it is not prefixed again.
  now += std::chrono::seconds(1);
  OutLog::FormatString2DebugConsole("9:7:3.45-0: already");
  // The current prefix anywhere in the text counts too.
  OutLog::FormatString2DebugConsole("see 9:7:4.45-0: above");
  // Texts that only look a little like a prefix get one.
  OutLog::FormatString2DebugConsole("9:7 meeting");
  // An empty text still produces a line: the prefix and its trailing space.
  OutLog::FormatString2DebugConsole("");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"9:7:3.45-0: already", "9:7:3.45-0: already", "see 9:7:4.45-0: above",
                                      "9:7:4.45-0: 9:7 meeting", "9:7:4.45-0: "}));
}

TEST_F(OutLogTest, HandleLogForwardsByType) {
  struct Case {
    int type;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {"9:7:3.45-0: message", "9:7:3.45-0: trace"}},  // error: the message, then its stack trace
      {4, {"9:7:3.45-0: message", "9:7:3.45-0: trace"}},  // exception
      {2, {"9:7:3.45-0: message"}},                       // warning
      {3, {"9:7:3.45-0: message"}},                       // log
      {1, {}},                                            // assert
      {9, {}},                                            // anything else
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the types that forward nothing are compared with an empty
    // console.
    engine::DebugConsole::Clear();
    OutLog::HandleLog("message", "trace", c.type);
    EXPECT_EQ(Lines(), c.lines) << c.type;
  }
  // An error without a stack trace forwards the message alone.
  engine::DebugConsole::Clear();
  // The empty trace must be skipped, since forwarding it would add a second line holding just a
  // prefix.
  OutLog::HandleLog("message", "", 0);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(OutLogTest, WhileItLivesTheEnginesLinesReachTheConsoleAlsoFromOtherThreads) {
  engine::Log::Info("before");
  OutLog* out = engine::SceneObject::Create("out log")->AddComponent<OutLog>();
  EXPECT_EQ(out->GetSceneObject()->SceneHandle(), engine::Engine::Get().KeptSceneHandle());
  engine::Log::Warning("on the main thread");
  // Joining guarantees that the worker has logged before the check, so the missing line shows that
  // its text waits for the next engine step.
  std::thread([] { engine::Log::Error("from a worker"); }).join();
  EXPECT_EQ(Lines(), std::vector<std::string>{"9:7:3.45-0: on the main thread"});
  engine::Engine::Get().Step(0.01f);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"9:7:3.45-0: on the main thread", "9:7:3.45-0: from a worker"}));
  // Destroying the object ends the forwarding, so "after" leaves the count at 2.
  engine::DestroyImmediate(out->GetSceneObject());
  engine::Log::Info("after");
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(OutLogTest, LogJoinsItsTexts) {
  EXPECT_EQ(OutLog::Log({}), "");
  EXPECT_EQ(OutLog::Log({"a"}), "a");
  EXPECT_EQ(OutLog::Log({"a", "b", "c"}), "a, b, c");
  // Log also writes the joined text to the console, besides returning it.
  EXPECT_EQ(Lines().back(), "9:7:3.45-0: a, b, c");
}

}  // namespace
