// Mine quashing: disruptors fired from the ship's computer at one sector
// until its mines are gone.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation/steal.h"
#include "automation/steal_dialogue.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "sound/bugle.h"

namespace qv {

namespace {

constexpr TextSlot kNoneOrLaunch[2] = {"do not have any", "launch one ?"};
constexpr TextSlot kOutcome[3] = {"destroyed", "not an adjacent", "no mines"};
enum { kSaidDestroyed = 1, kSaidNotAdjacent = 2, kSaidNoMines = 3 };

// Step 2: the sector typed by the player; 0 when there is none.
int16_t AskSector() {
  AnsiPrint("1;31m");
  ConWrite("\nEnter the sector containing the mines to quash (disrupt). ");
  AnsiPrint("1;37m");
  const int16_t got = GetInputLine(SectorDigits());
  AnsiPrint("0m");
  if (!got) return 0;
  const int n = std::atoi(InputLine);  // full width: 85536 is not 20000
  return IsSector(n) ? static_cast<int16_t>(n) : int16_t{0};
}

// TotalMines grows by n, up to the most it can hold.
void AddMines(int32_t n) {
  const int32_t sum = int32_t{TotalMines} + n;
  TotalMines = static_cast<int16_t>(sum > 32767 ? 32767 : sum);
}

// Why the command stops; kNext: the next disruptor follows.
// kEscWindow: ESC in the window after a disruptor, the game at its computer
// prompt; kEsc: ESC during a wait, where the game is not known.
enum class Stop {
  kNext,
  kEsc,
  kEscWindow,
  kNoDisruptors,
  kNothingDestroyed,
  kNotAdjacent,
  kNoMines
};

const char* Words(Stop stop) {
  switch (stop) {
    case Stop::kNext:
      break;
    case Stop::kEsc:
      return LineClosed() ? "the line closed" : "ESC, the game may still be in its computer";
    case Stop::kEscWindow:
      return "ESC";
    case Stop::kNoDisruptors:
      return "no disruptors left";
    case Stop::kNothingDestroyed:
      return "the disruptor destroyed nothing";
    case Stop::kNotAdjacent:
      return "not an adjacent sector";
    case Stop::kNoMines:
      return "no mines left there";
  }
  return "";
}

// Step 4.4, outcome 1: the mines one disruptor destroyed.
Stop CountDestroyed() {
  int32_t n = 0;
  if (!GetLong(&n)) return Stop::kEsc;
  if (n <= 0) return Stop::kNothingDestroyed;
  AddMines(n);
  if (!WaitFor("!")) return Stop::kEsc;
  AnsiPrint("1;31m");
  ConPrintf("   %d total mines destroyed.", TotalMines);
  AnsiPrint("0m");
  return Stop::kNext;
}

// Step 4: one disruptor fired at sector.
Stop FireOne(int16_t sector) {
  if (!WaitFor("Computer command")) return Stop::kEsc;
  ComputerOn = 1;
  SendString("W");
  switch (LookForMany(kNoneOrLaunch)) {
    case 1:
      return Stop::kNoDisruptors;
    case 2:
      break;
    default:
      return Stop::kEsc;
  }
  SendString("Y");
  if (!WaitFor("which sector?")) return Stop::kEsc;
  char typed[8];
  std::snprintf(typed, sizeof typed, "%d!", sector);
  SendString(typed);
  Stop stop;
  switch (LookForMany(kOutcome)) {
    case kSaidDestroyed:
      stop = CountDestroyed();
      break;
    case kSaidNotAdjacent:
      return Stop::kNotAdjacent;
    case kSaidNoMines:
      return Stop::kNoMines;
    default:
      return Stop::kEsc;
  }
  if (stop != Stop::kNext) return stop;
  char text[80];
  std::snprintf(text, sizeof text, "\n\nPress ESC now to stop quashing mines in sector %d. \n",
                sector);
  return EscWindow("1;37m", text, 1500) ? Stop::kEscWindow : Stop::kNext;
}

}  // namespace

void QuashMines(int16_t sector) {
  // 1.
  if (ComputerOn) {
    SendString("Q");
    if (!AwaitPrompt()) return;
    ComputerOn = 0;
  }
  // 2, 3.
  if (sector == CurrSector && (sector = AskSector()) == 0) return;
  if (sector != QuashSector) TotalMines = 0;
  QuashSector = sector;
  // 4.
  SendString("C");
  Stop stop;
  while ((stop = FireOne(sector)) == Stop::kNext) {
  }
  // 5. Back to the command prompt, with one "Q" at the computer's prompt.
  std::string why = Words(stop);
  if (stop != Stop::kEsc) {
    const bool left = WaitFor("Computer command") != 0;
    if (left) {
      SendString("Q");
      ComputerOn = 0;
    }
    if (!left || !AwaitPrompt()) why += LineClosed() ? ", then the line closed" : ", then ESC";
  }
  Bugle();
  char text[160];
  std::snprintf(text, sizeof text, "Quash: %d mines destroyed in sector %d; stopped: %s.",
                TotalMines, sector, why.c_str());
  SayAtPrompt(text);
}

}  // namespace qv
