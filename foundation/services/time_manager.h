#pragma once
// The server clock and the conversions of second counts to local dates and texts. The scripts hand the
// server's time to TimeManager when a message carries it; from then on the current server time is that
// mark plus the real time that has passed on the device. Main thread only.
//
// Dates are local: "the local epoch" is 1970-01-01 00:00:00 UTC as a date and time of the device's time
// zone (its offset on that date).

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/services/singleton.h"

// A local date and time, in ticks of 100 ns since 0001-01-01 00:00:00.
class DateTime {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  // 9999-12-31 23:59:59.9999999, the last tick.
  static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

  DateTime() = default;
  // Ticks outside [0, kMaxTicks] are clamped.
  explicit DateTime(std::int64_t ticks) : ticks_(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks) {}
  // The date and time of those fields; FormatError for a field out of its range.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);

  // The date and time that many ticks later (earlier when negative).
  // Clamped to the range as the constructor does.
  DateTime AddTicks(std::int64_t ticks) const {
    return DateTime(ticks > kMaxTicks - ticks_ ? kMaxTicks : ticks < -ticks_ ? 0 : ticks_ + ticks);
  }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // Ticks since 0001-01-01 00:00:00.
  std::int64_t Ticks100() const { return ticks_; }

  // Formats with a custom date and time format: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m,
  // ss s, f to fffffff, F to FFFFFFF, tt t, quoted 'text' or "text", \c for one character; any other
  // character stands for itself.
  std::string Format(std::string_view format) const;

  bool operator==(const DateTime&) const = default;

 private:
  std::int64_t ticks_ = 0;
};

class TimeManager : public Quillmore::Singleton<TimeManager> {
  ZR5_TYPE(TimeManager, Quillmore::Singleton<TimeManager>, "TimeManager")

 public:
  // The singleton (Instance).
  static TimeManager* instance() { return Instance(); }

  // `millisec`: the server's milliseconds since the Unix epoch as an unsigned decimal text (empty counts as
  // "0"); `usec`: microseconds, of which the whole seconds count. A text that is no such number is logged
  // and changes nothing, so the clock never jumps back.
  void SetServerTime(std::string_view millisec, std::uint32_t usec);
  // The seconds of the last mark plus the whole seconds of real time since it.
  std::uint64_t CurServerTotalSeconds() const;
  // The local epoch plus CurServerTotalSeconds.
  DateTime CurServerTime() const;

  // CurServerTime of the singleton minus the local epoch, in seconds and in milliseconds.
  static double TotalSecondsToCurrentTime();
  static double TotalMilliSecondsToCurrentTime();
  // `time` minus the local epoch, in milliseconds.
  static double TotalMilliSeconds(const DateTime& time);
  static std::string FormatDateTime(const DateTime& time, std::string_view format);
  // Real seconds since the application started, unaffected by the time scale.
  static float GetRealTimeSinceStartUp();

  // The local epoch, computed at the first use of the class and kept.
  static DateTime StartTime();

  // Server seconds since the Unix epoch at the last mark; 0 before the first.
  std::uint64_t serverSecSinceStarted = 0;
  // Real seconds since start at the last mark.
  float beginAppStartup = 0.0f;
};

// Conversions between second counts and local dates, each computing the local epoch afresh.
class TimeConverter {
 public:
  TimeConverter() = delete;

  // The local epoch of the device's current time zone.
  static DateTime LocalEpoch();
  // The local epoch plus `d` seconds, kept to the millisecond.
  static DateTime ConvertIntDateTime(double d);
  // `time` minus the local epoch, in seconds; in ticks of 100 ns.
  static double ConvertDateTimeInt(const DateTime& time);
  static std::int64_t ConvertDateTimeLong(const DateTime& time);
  // "mm:ss" from `seconds` / 60 and `seconds` % 60, each at least two digits (a negative one keeps its
  // sign before the digits: -30 gives "00:-30").
  static std::string CovertToString(int seconds);
  // "hh:mm:ss" likewise.
  static std::string ConvertToHoursString(int seconds);
  // The local epoch plus `d` seconds as "HH:mm dd/MM/yyyy".
  static std::string ConvertToDateString(double d);
  static std::string ConvertToLogDateString(double d);
  // The time of day of the local epoch plus `d` seconds as "hh:mm:ss", with "." and seven digits of
  // fraction only when there is a fraction of a second.
  static std::string ConvertToDateString1(double d);
  // Reads "yyyy-MM-dd", "yyyy/MM/dd", either followed by " " or "T" and "HH:mm", "HH:mm:ss" or
  // "HH:mm:ss.f..."; FormatError for any other text.
  static DateTime Parse(std::string_view dateTime);
};
