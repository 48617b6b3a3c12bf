#pragma once
// The lines of the game computer's interrogation-mode listings: a sector's
// warps and a port's quantities and percentages. Read from the game by the
// download and from files by the listing import, written by the export.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/sectors.h"

namespace qv {

// One line of the warp listing ("   2    1    3   10"), without its line end.
struct WarpLine {
  int16_t sector = 0;
  int16_t warps[MaxWarps] = {};
  int16_t count = 0;    // warps inside the universe, at most seven kept
  int16_t dropped = 0;  // warps left out: outside the universe or past the seventh
};
// false, and nothing written, for a line that is not one: garbage, a sector
// outside the universe, no warp inside it.
bool ParseWarpLine(std::string_view line, WarpLine* out);

// One line of the port listing ("   2 -  500  20%   1200  87% - 3000 100%").
struct PortLine {
  int16_t sector = 0;
  bool buys[3] = {};
  uint16_t quantity[3] = {};
  int16_t percent[3] = {};
};
// false, and nothing written, for a line that is not one: garbage, a sector
// outside the universe, a field missing or out of range.
bool ParsePortLine(std::string_view line, PortLine* out);

// The warps of sector n replaced by the listed ones.
void StoreWarps(int16_t n, const int16_t* warps, int16_t count);
// A port line into its sector: quantities and percentages, and with
// set_class the class letters (a class 0 or 9 port keeps its class).
void StorePortLine(const PortLine& p, bool set_class);

// The listings' lines as the game prints them, without the line end; width
// is the width of a sector number (at least 4).
std::string FormatWarpLine(int16_t sector, const int16_t* warps, int16_t count, int width);
std::string FormatPortLine(const PortLine& p, int width);

// The pieces the listing readers share: blanks and tabs are skipped; a
// decimal number of at most max_digits digits is read at *pos (false when
// none stands there or it is longer).
void SkipListingBlanks(std::string_view s, size_t* pos);
bool ReadListingNumber(std::string_view s, size_t* pos, long* out, int max_digits = 5);

}  // namespace qv
