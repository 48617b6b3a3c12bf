#pragma once
// Small formatting helpers shared by the screens: thousands separators, the
// game's dates, and colour codes that vanish when ANSI is off.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::sim {

// How the game speaks to this player: with ANSI colour or plain, and which
// game version's screens (103 for 1.03, 200 otherwise).
struct Style {
  bool ansi = true;
  int version = 200;
  bool old() const { return version == 103; }
};

// 100000 -> "100,000"; negative numbers keep their sign.
std::string Commas(int64_t n);
// The game's calendar date, "10:49:08 PM Mon Jul 27, 2054": the clock's UTC
// time, 28 years on.
std::string GameDateTime(int64_t epoch_seconds);
// "07:57:48" for a number of seconds (clamped to 0..99:59:59).
std::string Hms(int64_t seconds);
// "MM/DD/YY" of the game's calendar.
std::string GameDate(int64_t epoch_seconds);

// ESC [ code, or nothing when ANSI is off. Codes are written without the
// escape and bracket: Sgr(style, "1;33m").
std::string Sgr(const Style& style, std::string_view code);

}  // namespace qv::sim
