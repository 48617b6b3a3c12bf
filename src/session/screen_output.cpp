#include "session/screen_output.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "database/sectors.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr int kSummaryColumn = 41;
constexpr int kStatusRow = kScreenRows;
// The summary stops short of the last column, so that it never wraps and
// scrolls the screen.
constexpr int kSummaryWidth = kScreenCols - kSummaryColumn;

bool HasRecord(int16_t n) {
  return n >= 0 && n <= NumSectors && static_cast<size_t>(n) < Sectors.size();
}

bool Blank3(const char* s) {
  return std::strncmp(s, "   ", 3) == 0;
}

// Writes text in colour, cut off where the summary's width runs out.
class SummaryWriter {
 public:
  void Put(const char* color, const std::string& text) {
    AnsiPrint(color);
    Put(text);
  }
  void Put(const std::string& text) {
    size_t n = text.size() < left_ ? text.size() : left_;
    ConWrite(std::string_view(text.data(), n));
    left_ -= n;
  }

 private:
  size_t left_ = kSummaryWidth;
};

std::string Field3(const char* s) {
  return std::string(s, strnlen(s, 3));
}

}  // namespace

int16_t SelectColor(int16_t n) {
  if (!HasRecord(n)) return kClassMerged;
  const SECTORS& s = Sectors[n];
  if (s.Switch & AvoidedSw) return kClassAvoided;
  if (s.Switch & BustedSw) return kClassBusted;
  if (s.Switch & MergedSw) return kClassMerged;
  for (int16_t i = 0; i < kColorClasses; ++i)
    if (std::strncmp(s.PortType, PortClass[i], 3) == 0) return i;
  return kClassMerged;
}

void PrintSector(int16_t n) {
  Con().GotoXY(kSummaryColumn, kStatusRow);
  Con().ClrEol();
  Con().GotoXY(kSummaryColumn, kStatusRow);
  SummaryWriter out;
  out.Put("0;1;40;37m", n == CurrSector ? "Current: " : "Sector: ");
  if (!HasRecord(n)) {
    out.Put(PortColor[kClassMerged], std::to_string(n));
    AnsiPrint("0m");
    return;
  }
  const SECTORS& s = Sectors[n];
  out.Put(PortColor[SelectColor(n)], std::to_string(n) + " " + Field3(s.PortType) + " ");
  if (s.Switch & LaneSw) out.Put("1;34m", "MSL ");
  out.Put("1;36m", Field3(s.Notation) + " ");
  AnsiPrint("1;35m");
  if (!Blank3(s.Percentage)) out.Put(Field3(s.Percentage) + " ");
  AnsiPrint("1;31m");
  if (s.Fighters != 0) out.Put("Ftr ");
  out.Put("1;32m", std::string(CurrProduct, strnlen(CurrProduct, sizeof CurrProduct)));
  AnsiPrint("0m");
}

void PrintCommandField() {
  Con().GotoXY(1, kStatusRow);
  AnsiPrint("1;33;40m");
  ConPrintf("%-40s", "Command:");
  Con().GotoXY(10, kStatusRow);
}

void AdjustFactor(int16_t delta) {
  int f = Factor + delta;
  if (f > 1000) f = 1000;
  if (f < 1) f = 1;
  Factor = static_cast<int16_t>(f);
  AnsiPrint("1;32m");
  ConPrintf("\nTrade percentage now set to %3.1f percent.\n", Factor / 10.0);
}

void NoInfoMsg() {
  if (NumFound != 0) return;
  Con().GotoXY(1, 2);
  AnsiPrint("1;35m");
  ConWrite("\nInsufficient information exists for this sector");
}

void ClearRows(int from, int to) {
  for (int r = from; r <= to; ++r) {
    Con().GotoXY(1, r);
    Con().ClrEol();
  }
}

}  // namespace qv
