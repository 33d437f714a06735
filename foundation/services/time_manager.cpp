#include "foundation/services/time_manager.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/text/text_read.h"

namespace {

constexpr std::int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil calendar algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// A date and time's calendar date, day of the week (0 Sunday) and time of day.
struct Parts {
  Civil date;
  unsigned weekday;
  std::int64_t hours, minutes, seconds, fraction;  // fraction: ticks within the second
};

Parts Split(std::int64_t ticks) {
  const std::int64_t day = ticks / kTicksPerDay;  // ticks are never negative
  const std::int64_t inDay = ticks % kTicksPerDay;
  // 0001-01-01 was a Monday.
  return {CivilFromDays(day - kEpochDays),  static_cast<unsigned>((day + 1) % 7),
          inDay / (3600 * kTicksPerSecond), inDay / (60 * kTicksPerSecond) % 60,
          inDay / kTicksPerSecond % 60,     inDay % kTicksPerSecond};
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// At least `width` digits, zeros in front.
std::string Pad(std::int64_t v, std::size_t width) {
  std::string digits = std::to_string(v);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// "D2": at least two digits, a minus sign before them.
std::string D2(std::int64_t v) {
  return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
}

}  // namespace

// ---- DateTime ----

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  auto lastDay = [](int y, int m) {
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDaysIn[m - 1];
  };
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > lastDay(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw engine::FormatError(fmt::format("{}-{}-{} {}:{}:{}.{} is no date and time", year, month, day, hour,
                                          minute, second, millisecond));
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
  return DateTime(days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
                  std::int64_t{millisecond} * 10'000);
}

int DateTime::Year() const {
  return static_cast<int>(Split(ticks_).date.year);
}
int DateTime::Month() const {
  return static_cast<int>(Split(ticks_).date.month);
}
int DateTime::Day() const {
  return static_cast<int>(Split(ticks_).date.day);
}
int DateTime::Hour() const {
  return static_cast<int>(Split(ticks_).hours);
}
int DateTime::Minute() const {
  return static_cast<int>(Split(ticks_).minutes);
}
int DateTime::Second() const {
  return static_cast<int>(Split(ticks_).seconds);
}
int DateTime::Millisecond() const {
  return static_cast<int>(Split(ticks_).fraction / 10'000);
}

std::string DateTime::Format(std::string_view format) const {
  const Parts p = Split(ticks_);
  const std::int64_t year = p.date.year;
  const unsigned month = p.date.month;
  const unsigned day = p.date.day;
  const auto hour = p.hours;
  const auto fraction = p.fraction;  // 0 to 9,999,999
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    std::size_t n = 1;
    while (i + n < format.size() && format[i + n] == c) ++n;
    switch (c) {
      case 'y':
        out += n == 1 ? std::to_string(year % 100) : n == 2 ? Pad(year % 100, 2) : Pad(year, n);
        break;
      case 'M':
        out += n >= 4   ? std::string(kMonths[month - 1])
               : n == 3 ? std::string(kMonths[month - 1]).substr(0, 3)
                        : Pad(month, n);
        break;
      case 'd':
        if (n >= 3) {
          const std::string name = kDays[p.weekday];
          out += n == 3 ? name.substr(0, 3) : name;
        } else {
          out += Pad(day, n);
        }
        break;
      case 'H':
        out += Pad(hour, std::min<std::size_t>(n, 2));
        break;
      case 'h':
        out += Pad(hour % 12 == 0 ? 12 : hour % 12, std::min<std::size_t>(n, 2));
        break;
      case 'm':
        out += Pad(p.minutes, std::min<std::size_t>(n, 2));
        break;
      case 's':
        out += Pad(p.seconds, std::min<std::size_t>(n, 2));
        break;
      case 'f':
      case 'F': {
        n = std::min<std::size_t>(n, 7);
        std::string digits = fmt::format("{:07}", fraction).substr(0, n);
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          // An empty "F" part also drops the "." written before it.
          if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += digits;
        break;
      }
      case 't':
        out += n == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
        break;
      case '\'':
      case '"': {
        const std::size_t end = format.find(c, i + 1);
        if (end == std::string_view::npos) throw engine::FormatError("a date format's quote is not closed");
        out += format.substr(i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      case '\\':
        if (i + 1 < format.size()) out += format[i + 1];
        i += 2;
        continue;
      default:
        out.append(n, c);
    }
    i += n;
  }
  return out;
}

// ---- TimeManager ----

void TimeManager::SetServerTime(std::string_view millisec, std::uint32_t usec) {
  const std::string_view text = millisec.empty() ? std::string_view("0") : millisec;
  const std::optional<std::uint64_t> ms = foundation::ParseDecimal<std::uint64_t>(text);
  if (!ms) {
    engine::Log::Error("set servettime error: {}\nstack trace:{}",
                       fmt::format("'{}' is no unsigned 64-bit decimal number", text),
                       "TimeManager.SetServerTime");
    return;
  }
  beginAppStartup = GetRealTimeSinceStartUp();
  serverSecSinceStarted = static_cast<std::uint64_t>(static_cast<float>(usec) / 1'000'000.0f) + *ms / 1000;
}

std::uint64_t TimeManager::CurServerTotalSeconds() const {
  const float elapsed = GetRealTimeSinceStartUp() - beginAppStartup;
  return serverSecSinceStarted + static_cast<std::uint64_t>(std::max(elapsed, 0.0f));
}

DateTime TimeManager::CurServerTime() const {
  const std::uint64_t seconds =
      std::min<std::uint64_t>(CurServerTotalSeconds(), DateTime::kMaxTicks / kTicksPerSecond);
  return StartTime().AddTicks(static_cast<std::int64_t>(seconds) * kTicksPerSecond);
}

double TimeManager::TotalSecondsToCurrentTime() {
  const TimeManager* self = Instance();
  const DateTime now = self ? self->CurServerTime() : StartTime();
  return static_cast<double>(now.Ticks100() - StartTime().Ticks100()) / kTicksPerSecond;
}

double TimeManager::TotalMilliSecondsToCurrentTime() {
  return TotalSecondsToCurrentTime() * 1000.0;
}

double TimeManager::TotalMilliSeconds(const DateTime& time) {
  return static_cast<double>(time.Ticks100() - StartTime().Ticks100()) / 10'000.0;
}

std::string TimeManager::FormatDateTime(const DateTime& time, std::string_view format) {
  return time.Format(format);
}

float TimeManager::GetRealTimeSinceStartUp() {
  return engine::Time::RealtimeSinceStartup();
}

DateTime TimeManager::StartTime() {
  static const DateTime start = TimeConverter::LocalEpoch();
  return start;
}

// ---- TimeConverter ----

DateTime TimeConverter::LocalEpoch() {
  tzset();
  const std::time_t zero = 0;
  std::tm local{};
  localtime_r(&zero, &local);
  return DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

DateTime TimeConverter::ConvertIntDateTime(double d) {
  const DateTime epoch = LocalEpoch();
  // Within the years 1 to 9999.
  if (!std::isfinite(d) || d * 1e7 < static_cast<double>(-epoch.Ticks100()) ||
      d * 1e7 > static_cast<double>(DateTime::kMaxTicks - epoch.Ticks100()))
    throw engine::ArgumentError(fmt::format("{} seconds from 1970 are out of the dates' range", d));
  const auto ms = static_cast<std::int64_t>(std::llround(d * 1000.0));
  return epoch.AddTicks(ms * 10'000);
}

double TimeConverter::ConvertDateTimeInt(const DateTime& time) {
  return static_cast<double>(ConvertDateTimeLong(time)) / kTicksPerSecond;
}

std::int64_t TimeConverter::ConvertDateTimeLong(const DateTime& time) {
  return time.Ticks100() - LocalEpoch().Ticks100();
}

std::string TimeConverter::CovertToString(int seconds) {
  const std::int64_t s = seconds;
  return fmt::format("{}:{}", D2(s / 60), D2(s % 60));
}

std::string TimeConverter::ConvertToHoursString(int seconds) {
  const std::int64_t s = seconds;
  return fmt::format("{}:{}:{}", D2(s / 3600), D2(s % 3600 / 60), D2(s % 60));
}

std::string TimeConverter::ConvertToDateString(double d) {
  return ConvertIntDateTime(d).Format("HH:mm dd/MM/yyyy");
}

std::string TimeConverter::ConvertToLogDateString(double d) {
  return ConvertToDateString(d);
}

std::string TimeConverter::ConvertToDateString1(double d) {
  const Parts p = Split(ConvertIntDateTime(d).Ticks100());
  std::string text = fmt::format("{:02}:{:02}:{:02}", p.hours, p.minutes, p.seconds);
  if (const auto fraction = p.fraction) text += fmt::format(".{:07}", fraction);
  return text;
}

DateTime TimeConverter::Parse(std::string_view text) {
  const std::string_view whole = foundation::TrimAsciiWhite(text);
  auto fail = [&] { return engine::FormatError(fmt::format("'{}' is no date and time", text)); };
  std::size_t at = 0;
  // A run of 1 to `most` digits.
  auto number = [&](std::size_t most) {
    const std::size_t begin = at;
    while (at < whole.size() && at - begin < most && whole[at] >= '0' && whole[at] <= '9') ++at;
    if (at == begin) throw fail();
    return *foundation::ParseDecimal<int>(whole.substr(begin, at - begin));
  };
  auto expect = [&](char c) {
    if (at >= whole.size() || whole[at] != c) throw fail();
    ++at;
  };
  const int year = number(4);
  if (at >= whole.size() || (whole[at] != '-' && whole[at] != '/')) throw fail();
  const char separator = whole[at++];
  const int month = number(2);
  expect(separator);
  const int day = number(2);
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (at < whole.size()) {
    if (whole[at] != ' ' && whole[at] != 'T') throw fail();
    ++at;
    hour = number(2);
    expect(':');
    minute = number(2);
    if (at < whole.size()) {
      expect(':');
      second = number(2);
      if (at < whole.size()) {
        expect('.');
        const std::size_t begin = at;
        number(7);
        std::string digits(whole.substr(begin, at - begin));
        digits.resize(3, '0');
        millisecond = *foundation::ParseDecimal<int>(digits);
      }
    }
  }
  if (at != whole.size()) throw fail();
  try {
    return DateTime::FromParts(year, month, day, hour, minute, second, millisecond);
  } catch (const engine::FormatError&) {
    throw fail();
  }
}
