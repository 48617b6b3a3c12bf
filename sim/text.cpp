#include "sim/text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qv::sim {

namespace {

constexpr int kYearsAhead = 28;

std::tm GameTm(int64_t epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  tm.tm_year += kYearsAhead;
  return tm;
}

}  // namespace

std::string Commas(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (count > 0 && count % 3 == 0) out.push_back(',');
    out.push_back(*it);
    ++count;
  }
  if (n < 0) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

std::string GameDateTime(int64_t epoch_seconds) {
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm = GameTm(epoch_seconds);
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s %s %s %02d, %04d", hour12, tm.tm_min, tm.tm_sec,
                tm.tm_hour < 12 ? "AM" : "PM", kDays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday,
                tm.tm_year + 1900);
  return buf;
}

std::string GameDate(int64_t epoch_seconds) {
  std::tm tm = GameTm(epoch_seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday,
                (tm.tm_year + 1900) % 100);
  return buf;
}

std::string Hms(int64_t seconds) {
  seconds = std::clamp<int64_t>(seconds, 0, 99 * 3600 + 59 * 60 + 59);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

std::string Sgr(const Style& style, std::string_view code) {
  if (!style.ansi) return {};
  std::string s = "\x1b[";
  s += code;
  return s;
}

}  // namespace qv::sim
