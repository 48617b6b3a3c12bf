// Reading the computer's listings: lines of the interrogation mode, read by
// their separators, and the course plotter's routes.
#include "automation/computer_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "automation/computer.h"
#include "database/sectors.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr size_t kMaxListingLine = 256;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Parses the decimal number at *pos (at most max_digits digits); false when
// none stands there or it is longer.
bool ReadDecimal(std::string_view s, size_t* pos, long* out, int max_digits = 5) {
  size_t i = *pos;
  long value = 0;
  int digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (++digits > max_digits) return false;
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (digits == 0) return false;
  *pos = i;
  *out = value;
  return true;
}

void SkipBlanks(std::string_view s, size_t* pos) {
  while (*pos < s.size() && IsBlank(s[*pos])) ++(*pos);
}

}  // namespace

int16_t FirstOf(const char* a, const char* b) {
  TextSlot list[2] = {};
  std::strncpy(list[0], a, kTextSlot - 1);
  std::strncpy(list[1], b, kTextSlot - 1);
  return LookForMany(2, list);
}

void TypeComputerSector(int16_t sector) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d!", sector);
  SendString(digits);
}

ListingRead ReadListingLine(std::string* line) {
  line->clear();
  bool too_long = false;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return ListingRead::kFailed;
    const char c = ModemData;
    if (c == '\r' || c == '\n') {
      // The prompt's own blank before its line end makes no line either.
      if (line->find_first_not_of(" \t") == std::string::npos && !too_long) {
        line->clear();
        continue;
      }
      if (too_long) line->clear();
      return too_long ? ListingRead::kTooLong : ListingRead::kLine;
    }
    if (c == ':' && line->find_first_not_of(" \t") == std::string::npos)
      return ListingRead::kPrompt;
    if (line->size() < kMaxListingLine)
      line->push_back(c);
    else
      too_long = true;
  }
}

bool ParseWarpLine(std::string_view line, WarpLine* out) {
  WarpLine w;
  size_t pos = 0;
  long n = 0;
  SkipBlanks(line, &pos);
  if (!ReadDecimal(line, &pos, &n) || !IsSector(static_cast<int>(n))) return false;
  w.sector = static_cast<int16_t>(n);
  for (;;) {
    const size_t before = pos;
    SkipBlanks(line, &pos);
    if (pos == line.size()) break;
    if (pos == before || !ReadDecimal(line, &pos, &n)) return false;
    if (IsSector(static_cast<int>(n)) && w.count < MaxWarps)
      w.warps[w.count++] = static_cast<int16_t>(n);
  }
  if (w.count == 0) return false;
  *out = w;
  return true;
}

// "  2 - 2520 100%    850 100% - 2380 100%": the sector, then per product an
// optional '-' (the port buys it), the quantity and the percentage.
bool ParsePortLine(std::string_view line, PortLine* out) {
  PortLine p;
  size_t pos = 0;
  long n = 0;
  SkipBlanks(line, &pos);
  if (!ReadDecimal(line, &pos, &n) || !IsSector(static_cast<int>(n))) return false;
  p.sector = static_cast<int16_t>(n);
  for (int k = 0; k < 3; ++k) {
    size_t before = pos;
    SkipBlanks(line, &pos);
    if (pos == before) return false;
    if (pos < line.size() && line[pos] == '-') {
      p.buys[k] = true;
      ++pos;
      SkipBlanks(line, &pos);
    }
    long quantity = 0, percent = 0;
    if (!ReadDecimal(line, &pos, &quantity) || quantity > 65535) return false;
    before = pos;
    SkipBlanks(line, &pos);
    if (pos == before || !ReadDecimal(line, &pos, &percent, 3) || percent > 100) return false;
    if (pos >= line.size() || line[pos] != '%') return false;
    ++pos;
    p.quantity[k] = static_cast<uint16_t>(quantity);
    p.percent[k] = static_cast<int16_t>(percent);
  }
  SkipBlanks(line, &pos);
  if (pos != line.size()) return false;
  *out = p;
  return true;
}

bool ParseRouteLine(std::string_view line, std::vector<int16_t>* hops, bool* goes_on) {
  size_t pos = 0;
  *goes_on = false;
  for (;;) {
    SkipBlanks(line, &pos);
    if (pos == line.size()) return true;
    *goes_on = false;
    const bool bracket = line[pos] == '(';
    if (bracket) ++pos;
    long n = 0;
    if (!ReadDecimal(line, &pos, &n)) return false;
    if (bracket) {
      if (pos >= line.size() || line[pos] != ')') return false;
      ++pos;
    }
    hops->push_back(IsSector(static_cast<int>(n)) ? static_cast<int16_t>(n) : int16_t{0});
    SkipBlanks(line, &pos);
    if (pos == line.size()) return true;
    if (line[pos] != '>') return false;
    ++pos;
    *goes_on = true;
  }
}

bool ParseSectorList(std::string_view line, std::vector<int16_t>* sectors) {
  size_t pos = 0;
  for (;;) {
    SkipBlanks(line, &pos);
    if (pos == line.size()) return true;
    if (line[pos] == '-') {
      ++pos;
      continue;
    }
    long n = 0;
    if (!ReadDecimal(line, &pos, &n)) return false;
    if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '-') return false;
    if (IsSector(static_cast<int>(n))) sectors->push_back(static_cast<int16_t>(n));
  }
}

}  // namespace qv
