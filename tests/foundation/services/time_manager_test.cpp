/*
 * Drives the server clock with simulated frames and checks the time conversions, first from C++
 * and then through the Lua bindings. SetServerTime stores a mark, and the current server time is
 * that mark plus the whole seconds of real time passed since. Real time is tied to engine steps,
 * so the expected values are exact and no test waits. Conversions that print local dates depend on
 * the process's time zone, which ZoneScope pins for the length of a scope.
 */
#include "foundation/services/time_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "foundation/foundation_lua.h"
#include "support/lua_eval.h"

namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// Sets the process's time zone (a POSIX TZ text) for one test and puts the old one back.
class ZoneScope {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned. tzset makes the C library take up the new zone.
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  // Tells an unset TZ from one set to an empty text, so that the destructor restores the right one
  // of the two.
  bool hadOld_ = false;
};

class TimeManagerTest : public ::testing::Test {
 protected:
  // The clock under test counts real time: here it passes with the steps.
  void SetUp() override { engine::Time::SetRealtimeFromSteps(true); }
  void TearDown() override { engine::Engine::Reset(); }
  // The argument is in tenths of a second, one frame each: Seconds(23) runs 23 steps of 0.1 s and
  // passes 2.3 s.
  static void Seconds(int tenths) {
    for (int i = 0; i < tenths; ++i) engine::Engine::Get().Step(0.1f);
  }
};

TEST_F(TimeManagerTest, TheServerClockIsTheMarkPlusWholeRealSeconds) {
  TimeManager* clock = TimeManager::instance();
  ASSERT_NE(clock, nullptr);
  Seconds(23);  // the mark comes 2.3 s after start
  // The text is in milliseconds and its fraction is dropped: 905123 ms gives 905 s.
  clock->SetServerTime("905123", 0);
  EXPECT_EQ(clock->serverSecSinceStarted, 905u);
  EXPECT_EQ(clock->CurServerTotalSeconds(), 905u);
  Seconds(109);
  // Only whole elapsed seconds count: 905 + 10 = 915. The 2.3 s before the mark play no part.
  EXPECT_EQ(clock->CurServerTotalSeconds(), 915u) << "10.9 s later";
  EXPECT_DOUBLE_EQ(TimeManager::TotalSecondsToCurrentTime(), 915.0);
  EXPECT_DOUBLE_EQ(TimeManager::TotalMilliSecondsToCurrentTime(), 915000.0);
  EXPECT_EQ(clock->CurServerTime(), TimeManager::StartTime().AddTicks(915 * DateTime::kTicksPerSecond));

  // Microseconds add their whole seconds; an empty text counts as 0.
  const struct {
    const char* millisec;
    std::uint32_t usec;
    std::uint64_t seconds;
  } cases[] = {{"1000", 999'999, 1}, {"1000", 2'500'000, 3}, {"", 0, 0}, {" +4000 ", 0, 4}};
  for (const auto& c : cases) {
    // No step runs between setting and reading, so the result is the mark alone. For "1000" with
    // 2,500,000 microseconds that is 1 + 2 = 3; surrounding spaces and a plus sign are accepted,
    // so " +4000 " gives 4.
    clock->SetServerTime(c.millisec, c.usec);
    EXPECT_EQ(clock->CurServerTotalSeconds(), c.seconds) << c.millisec << " " << c.usec;
  }
}

TEST_F(TimeManagerTest, AFailedParseKeepsTheClock) {
  TimeManager* clock = TimeManager::instance();
  clock->SetServerTime("905123", 0);
  Seconds(30);
  engine::LogCapture log;
  // A sign below zero, trailing letters, 2^64 (one more than 64 unsigned bits hold) and a
  // fraction: each is refused with one logged error, hence the count of 4 below.
  for (const char* bad : {"-5", "12a", "18446744073709551616", "1.5"}) clock->SetServerTime(bad, 0);
  EXPECT_EQ(clock->serverSecSinceStarted, 905u);
  // Time goes on from the kept mark: 905 + 3 = 908.
  EXPECT_EQ(clock->CurServerTotalSeconds(), 908u) << "the old mark stands: the clock never jumps back";
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 4u);
  EXPECT_TRUE(log.Entries()[0].message.starts_with("set servettime error: ")) << log.Entries()[0].message;
  EXPECT_NE(log.Entries()[0].message.find("\nstack trace:"), std::string::npos);
}

TEST_F(TimeManagerTest, BeforeAnyMarkTheClockCountsFromStart) {
  Seconds(25);
  // With no server time set the mark is 0, so 2.5 s of steps read as 2.
  EXPECT_EQ(TimeManager::instance()->CurServerTotalSeconds(), 2u);
  EXPECT_FLOAT_EQ(TimeManager::GetRealTimeSinceStartUp(), 2.5f);
}

TEST(TimeConverterTest, DurationTexts) {
  const struct {
    int seconds;
    const char* minutes;
    const char* hours;
  } cases[] = {{125, "02:05", "00:02:05"},  {6005, "100:05", "01:40:05"},      {-30, "00:-30", "00:00:-30"},
               {3725, "62:05", "01:02:05"}, {-3725, "-62:-05", "-01:-02:-05"}, {0, "00:00", "00:00:00"}};
  // The minutes text does not wrap at 60: 6005 s is 100 minutes and 5 seconds, or 01:40:05 with
  // hours. Below zero, division truncates toward zero and each non-zero part keeps its own sign:
  // -3725 is -62 minutes and -5 seconds, with the zero padding after the minus.
  for (const auto& c : cases) {
    EXPECT_EQ(TimeConverter::CovertToString(c.seconds), c.minutes) << c.seconds;
    EXPECT_EQ(TimeConverter::ConvertToHoursString(c.seconds), c.hours) << c.seconds;
  }
}

TEST(TimeConverterTest, DatesFollowTheDeviceZone) {
  {
    // POSIX zone texts give what must be added to local time to reach UTC, so the minus sign means
    // east.
    ZoneScope zone("ICT-7");  // seven hours east of UTC
    EXPECT_EQ(TimeConverter::ConvertToDateString(0), "07:00 01/01/1970");
    // One day and one hour after the epoch is 01:00 UTC on 2 January, 08:00 in this zone; the day
    // is printed before the month.
    EXPECT_EQ(TimeConverter::ConvertToLogDateString(86400 + 3600), "08:00 02/01/1970");
    EXPECT_EQ(TimeConverter::LocalEpoch(), DateTime::FromParts(1970, 1, 1, 7));
    EXPECT_EQ(TimeConverter::ConvertToDateString1(0), "07:00:00");
  }
  // Declared after the inner block has closed, so the first zone is already undone and this one
  // holds to the end of the test.
  ZoneScope utc("UTC0");
  EXPECT_EQ(TimeConverter::ConvertToDateString1(3661), "01:01:01");
  // The fraction appears only when there is one, and then with seven digits.
  EXPECT_EQ(TimeConverter::ConvertToDateString1(3661.5), "01:01:01.5000000");
  // 0.2504 s is 250.4 ms, of which 0.4 ms is lost, so converting back gives .25 and not .2504.
  const DateTime t = TimeConverter::ConvertIntDateTime(1'700'000'000.2504);
  EXPECT_EQ(t.Millisecond(), 250) << "kept to the millisecond";
  EXPECT_DOUBLE_EQ(TimeConverter::ConvertDateTimeInt(t), 1'700'000'000.25);
  // Counts 100 ns ticks from 1970: 1,700,000,000.25 s times 10,000,000.
  EXPECT_EQ(TimeConverter::ConvertDateTimeLong(t), 17'000'000'002'500'000);
  EXPECT_EQ(t.Format("yyyy-MM-dd HH:mm:ss.fff"), "2023-11-14 22:13:20.250");
}

TEST(TimeConverterTest, FormatsAndParses) {
  const DateTime t = DateTime::FromParts(2024, 2, 9, 15, 4, 5, 70);
  const struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2024-02-09 15:04:05"},
      {"d/M/yy h:m:s tt", "9/2/24 3:4:5 PM"},
      {"dddd, MMMM dd", "Friday, February 09"},
      {"ddd MMM", "Fri Feb"},
      {"HH:mm:ss.fffffff", "15:04:05.0700000"},
      {"ss.FFF", "05.07"},
      {"ss.FFF", "05.07"},
      {"'at' HH\\h", "at 15h"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Format(c.format), c.text) << c.format;
  // The F specifiers drop trailing zeros, and with a zero fraction the point before them goes too.
  EXPECT_EQ(DateTime::FromParts(2024, 2, 9, 15, 4, 5).Format("ss.FFF"), "05");

  EXPECT_EQ(TimeConverter::Parse("2024-02-09 15:04:05.07"), t);
  EXPECT_EQ(TimeConverter::Parse(" 2024/2/9 "), DateTime::FromParts(2024, 2, 9));
  EXPECT_EQ(TimeConverter::Parse("2024-02-09T15:04"), DateTime::FromParts(2024, 2, 9, 15, 4));
  // A time outside the range DateTime can hold is refused rather than clamped.
  EXPECT_THROW(TimeConverter::ConvertIntDateTime(-1e12), engine::ArgumentError);
  EXPECT_THROW(TimeConverter::ConvertIntDateTime(1e300), engine::ArgumentError);
  // AddTicks, by contrast, stops at the largest tick value instead of overflowing.
  EXPECT_EQ(DateTime(-5).AddTicks(DateTime::kMaxTicks).AddTicks(10), DateTime(DateTime::kMaxTicks));
  // The whole text must match: a day that does not exist, mixed date separators, a dangling colon
  // or a trailing letter fails like plain nonsense does.
  for (const char* bad : {"", "2024", "2024-02-30", "2024-02-09 25:00", "2024-02-09 10:00:00x", "today",
                          "2024-02/09", "2024-02-09 10:00:"})
    EXPECT_THROW(TimeConverter::Parse(bad), engine::FormatError) << bad;
}

TEST_F(TimeManagerTest, ScriptsReachTheClockAndTheConversions) {
  // The date texts checked below are local, so the zone is fixed to make them the same on any
  // machine.
  ZoneScope zone("UTC0");
  engine::LuaState lua;
  Brimwick::BindFoundation(lua);
  // Results are assigned to Lua globals because a chunk's locals are gone when it ends and Eval
  // could not read them.
  lua.DoString(R"(
    local clock = TimeManager.instance
    clock:SetServerTime("905123", 0)
    marked = clock.serverSecSinceStarted
  )");
  EXPECT_EQ(Eval<double>(lua, "marked"), 905);
  Seconds(109);
  lua.DoString(R"(
    local clock = TimeManager.instance
    total = clock.CurServerTotalSeconds
    now = clock.CurServerTime
    seconds = TimeManager.TotalSecondsToCurrentTime()
    millis = TimeManager.TotalMilliSecondsToCurrentTime()
    real = TimeManager.GetRealTimeSinceStartUp()
    mark = clock.beginAppStartup
    local d = TimeConverter.ConvertIntDateTime(3661.5)
    parts = string.format("%d-%d-%d %d:%d:%d.%d", d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.Millisecond)
    formatted = TimeManager.FormatDateTime(d, "HH:mm:ss.f")
    method = d:ToString("yyyy")
    millisOf = TimeManager.TotalMilliSeconds(TimeManager.instance.CurServerTime)
    back = TimeConverter.ConvertDateTimeInt(d)
    ticks = TimeConverter.ConvertDateTimeLong(d)
    ownTicks = d.Ticks
    texts = TimeConverter.CovertToString(-30) .. " " .. TimeConverter.ConvertToHoursString(3725) .. " " ..
            TimeConverter.ConvertToDateString(0) .. " " .. TimeConverter.ConvertToLogDateString(60) .. " " ..
            TimeConverter.ConvertToDateString1(3661.5)
    parsed = TimeConverter.Parse("2024-02-09 15:04").Hour
    ok, err = pcall(TimeConverter.Parse, "not a date")
  )");
  EXPECT_EQ(Eval<double>(lua, "total"), 915);
  EXPECT_EQ(Eval<double>(lua, "seconds"), 915);
  EXPECT_EQ(Eval<double>(lua, "millis"), 915000);
  EXPECT_EQ(Eval<double>(lua, "millisOf"), 915000);
  EXPECT_NEAR(Eval<double>(lua, "real"), 10.9, 1e-4);
  EXPECT_NEAR(Eval<double>(lua, "mark"), 0.0, 1e-6);
  EXPECT_EQ(Eval<std::string>(lua, "parts"), "1970-1-1 1:1:1.500");
  EXPECT_EQ(Eval<std::string>(lua, "formatted"), "01:01:01.5");
  EXPECT_EQ(Eval<std::string>(lua, "method"), "1970");
  EXPECT_EQ(Eval<double>(lua, "back"), 3661.5);
  // ConvertDateTimeLong counts from 1970, while the Ticks field counts from year 1; the large
  // constant on the next check is the distance between the two.
  EXPECT_EQ(Eval<double>(lua, "ticks"), 36'615'000'000.0);
  EXPECT_EQ(Eval<double>(lua, "ownTicks"), 621'355'968'000'000'000.0 + 36'615'000'000.0);
  EXPECT_EQ(Eval<std::string>(lua, "texts"),
            "00:-30 01:02:05 00:00 01/01/1970 00:01 01/01/1970 01:01:01.5000000");
  EXPECT_EQ(Eval<int>(lua, "parsed"), 15);
  // Parse raises a Lua error that pcall catches, and its message quotes the refused text.
  EXPECT_FALSE(Eval<bool>(lua, "ok"));
  EXPECT_NE(Eval<std::string>(lua, "err").find("not a date"), std::string::npos);
  // A bad server time raises nothing in the script: the clock keeps its mark, as it does for C++
  // callers.
  EXPECT_EQ(ErrorOf(lua, "TimeManager.instance:SetServerTime('x', 0)"), "no error");
}

}  // namespace
