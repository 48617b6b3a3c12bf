// Reading the computer's listings from the game line by line, and the course
// plotter's routes and the lists of sector numbers.
#include "automation/computer_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "automation/computer.h"
#include "database/listing_lines.h"
#include "database/sectors.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr size_t kMaxListingLine = 256;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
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

bool ParseRouteLine(std::string_view line, std::vector<int16_t>* hops, bool* goes_on) {
  size_t pos = 0;
  *goes_on = false;
  for (;;) {
    SkipListingBlanks(line, &pos);
    if (pos == line.size()) return true;
    *goes_on = false;
    const bool bracket = line[pos] == '(';
    if (bracket) ++pos;
    long n = 0;
    if (!ReadListingNumber(line, &pos, &n)) return false;
    if (bracket) {
      if (pos >= line.size() || line[pos] != ')') return false;
      ++pos;
    }
    hops->push_back(IsSector(static_cast<int>(n)) ? static_cast<int16_t>(n) : int16_t{0});
    SkipListingBlanks(line, &pos);
    if (pos == line.size()) return true;
    if (line[pos] != '>') return false;
    ++pos;
    *goes_on = true;
  }
}

bool ParseSectorList(std::string_view line, std::vector<int16_t>* sectors) {
  size_t pos = 0;
  for (;;) {
    SkipListingBlanks(line, &pos);
    if (pos == line.size()) return true;
    if (line[pos] == '-') {
      ++pos;
      continue;
    }
    long n = 0;
    if (!ReadListingNumber(line, &pos, &n)) return false;
    if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '-') return false;
    if (IsSector(static_cast<int>(n))) sectors->push_back(static_cast<int16_t>(n));
  }
}

bool ReadSectorList(std::vector<int16_t>* sectors) {
  constexpr size_t kMostDigits = 7;  // more is no sector either
  std::string digits;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return false;
    const char c = ModemData;
    if (c >= '0' && c <= '9') {
      if (digits.size() < kMostDigits) digits.push_back(c);
      continue;
    }
    if (!digits.empty() && IsSector(std::atoi(digits.c_str())))
      sectors->push_back(static_cast<int16_t>(std::atoi(digits.c_str())));
    digits.clear();
    if (!IsBlank(c) && c != '-' && c != '\r' && c != '\n') return true;
  }
}

}  // namespace qv
