// Mine quashing: disruptors fired from the ship's computer at one sector
// until its mines are gone.
#include <cstdio>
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
enum { kDestroyed = 1, kNotAdjacent = 2, kNoMines = 3 };

// Step 2: the sector typed by the player; 0 when there is none.
int16_t AskSector() {
  AnsiPrint("1;31m");
  ConWrite("\nEnter the sector containing the mines to quash (disrupt). ");
  AnsiPrint("1;37m");
  const int16_t got = GetInputLine(4);
  AnsiPrint("0m");
  if (!got) return 0;
  const int16_t n = atoi(InputLine);
  return IsSector(n) ? n : 0;
}

// TotalMines grows by n, up to the most it can hold.
void AddMines(int32_t n) {
  const int32_t sum = int32_t{TotalMines} + n;
  TotalMines = static_cast<int16_t>(sum > 32767 ? 32767 : sum);
}

// Step 4: one disruptor. Empty when the next one follows, otherwise why the
// command stops; *esc tells ESC apart.
std::string FireOne(int16_t sector, bool* esc) {
  *esc = true;
  if (!WaitFor("Computer command")) return "ESC";
  ComputerOn = 1;
  SendString("W");
  switch (LookForMany(kNoneOrLaunch)) {
    case 1:
      *esc = false;
      return "no disruptors left";
    case 2:
      break;
    default:
      return "ESC";
  }
  SendString("Y");
  if (!WaitFor("which sector?")) return "ESC";
  char typed[8];
  std::snprintf(typed, sizeof typed, "%d!", sector);
  SendString(typed);
  switch (LookForMany(kOutcome)) {
    case kDestroyed: {
      int32_t n = 0;
      if (!GetLong(&n)) return "ESC";
      *esc = false;
      if (n <= 0) return "the disruptor destroyed nothing";
      AddMines(n);
      if (!WaitFor("!")) return *esc = true, "ESC";
      AnsiPrint("1;31m");
      ConPrintf("   %d total mines destroyed.", TotalMines);
      AnsiPrint("0m");
      break;
    }
    case kNotAdjacent:
      *esc = false;
      return "not an adjacent sector";
    case kNoMines:
      *esc = false;
      return "no mines left there";
    default:
      return "ESC";
  }
  char text[80];
  std::snprintf(text, sizeof text, "\n\nPress ESC now to stop quashing mines in sector %d. \n",
                sector);
  if (EscWindow(text, 1500)) return "ESC";
  *esc = false;
  return "";
}

}  // namespace

void QuashMines(int16_t sector) {
  // 1.
  if (ComputerOn) {
    SendString("Q");
    if (!WaitFor("?=Help)")) return;
    ComputerOn = 0;
  }
  // 2, 3.
  if (sector == CurrSector && (sector = AskSector()) == 0) return;
  if (sector != QuashSector) TotalMines = 0;
  QuashSector = sector;
  // 4.
  SendString("C");
  std::string why;
  bool esc = false;
  while ((why = FireOne(sector, &esc)).empty()) {
  }
  // 5. Back to the command prompt, with one "Q" at the computer's prompt.
  if (esc) {
    why = "ESC, the game may still be in its computer";
  } else if (WaitFor("Computer command")) {
    SendString("Q");
    ComputerOn = 0;
    if (!AwaitPrompt()) why += ", then ESC";
  }
  Bugle();
  char text[160];
  std::snprintf(text, sizeof text, "Quash: %d mines destroyed in sector %d; stopped: %s.",
                TotalMines, sector, why.c_str());
  SayAtPrompt(text);
}

}  // namespace qv
