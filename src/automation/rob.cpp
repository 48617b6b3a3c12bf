// The robbing cycle: rob the port's credits in proportion to experience,
// again while the game allows it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "automation/steal.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "sound/bugle.h"

namespace qv {

namespace {

constexpr TextSlot kCreditsOrBust[3] = {"Busted!", "in excess of", "Command"};
constexpr TextSlot kRobOutcome[3] = {"Busted!", "Success!", "other day"};
constexpr TextSlot kStayOrPrompt[2] = {"stay here", "(?=Help)? :"};
enum { kBusted = 1, kSuccess = 2, kOtherDay = 3 };

// A robbery that leaves the port fewer credits than this is the last one.
constexpr int32_t kFewCredits = 1000;

// Experience is never negative: a 16-bit value above 32767 has wrapped.
int32_t ExperiencePoints() {
  return static_cast<uint16_t>(Experience);
}

void Halt(const char* text) {
  AnsiPrint("0;1;35m");
  ConWrite(text);
  AnsiPrint("0m");
}

// One robbery. Empty when the cycle goes on, otherwise why it stops.
std::string RobOnce(int32_t* target, long* robbed) {
  // 1, 2. Dock and choose to rob.
  if (!RequestPort("P R") || !ChooseRobMenu("R")) {
    if (LastSteal.stop != StealStop::kEsc) AwaitPrompt();
    return StealWords(LastSteal.stop);
  }
  // 3. The attempt counts as a robbery of this day.
  if (IsStoredSector(CurrSector)) Sectors[CurrSector].RobDay = RunDay;
  // 4, 5. The port's credits; the target never grows.
  switch (LookForMany(kCreditsOrBust)) {
    case 1:
      Bust(CurrSector);
      AwaitPrompt();
      return StealWords(StealStop::kBusted);
    case 2:
      break;
    case 3:
      AwaitPrompt();
      return StealWords(StealStop::kNoRobbing);
    default:
      return StealWords(StealStop::kEsc);
  }
  int32_t credits = 0;
  if (!GetLong(&credits)) return StealWords(StealStop::kEsc);
  *target = std::min(*target, credits + credits / 10);
  // 6. The amount.
  if (!WaitFor("How many credits")) return StealWords(StealStop::kEsc);
  char typed[16];
  std::snprintf(typed, sizeof typed, "%ld!", long(*target));
  SendString(typed);
  // 7. The outcome and the stay question.
  const int16_t outcome = LookForMany(kRobOutcome);
  Segment = outcome;
  if (outcome == 0) return StealWords(StealStop::kEsc);
  if (outcome == kBusted) {
    Bust(CurrSector);
    AwaitPrompt();
    return StealWords(StealStop::kBusted);
  }
  if (outcome == kSuccess) {
    LastRobbed = *target;
    *robbed += *target;
  }
  const bool few_left = credits - *target < kFewCredits;
  switch (LookForMany(kStayOrPrompt)) {
    case 1:
      SendString(few_left ? "N" : "Y");
      if (!AwaitPrompt()) return StealWords(StealStop::kEsc);
      break;
    case 2:
      break;
    default:
      return StealWords(StealStop::kEsc);
  }
  if (outcome == kOtherDay) return "the port said come back some other day";
  // 8. The stops.
  if (few_left) {
    Halt("\n\nToo few credits remaining.  Robbing halted. \n\n");
    return "too few credits left in the port";
  }
  if (CurrTurn <= HaltTurn) {
    Halt("\n\nHalt turn treshold reached.  Robbing halted. \n\n");
    return "turn limit, " + std::to_string(CurrTurn) + " left";
  }
  if (TWVersion >= 200) {
    Halt("\n\nOne cycle only for TW version 2.  Robbing halted.  \n\n");
    return "one robbery a visit in this game version";
  }
  // 9.
  if (EscWindow("0;1;37m", "\n\nPress ESC now to halt robbing.\n", 1000)) return "ESC";
  return "";
}

}  // namespace

void AutoRob() {
  // 1, 2.
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  if (!MayStealOrRob() || RefusedBusted(CurrSector)) return;
  // 3.
  int32_t target = static_cast<int32_t>(int32_t{RobPercentage} * ExperiencePoints() / 100);
  if (target <= 0) {
    ConWrite("\n\nNo experience to rob with: the amount would be 0.\n\n");
    return;
  }
  // 4.
  LastRobbed = 0;
  LastSteal = StealReport{};
  long robbed = 0;
  std::string why;
  while ((why = RobOnce(&target, &robbed)).empty()) {
  }
  Bugle();
  char text[200];
  std::snprintf(text, sizeof text, "Robbing: %ld credits taken; stopped: %s.", robbed, why.c_str());
  SayAtPrompt(text);
}

}  // namespace qv
