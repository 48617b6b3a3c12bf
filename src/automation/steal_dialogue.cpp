#include "automation/steal_dialogue.h"

#include <cstdio>
#include <cstring>

#include "automation/steal.h"
#include "automation/trade.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/screen_output.h"

namespace qv {

int16_t StealEnded(StealStop stop) {
  LastSteal.stop = stop;
  return 0;
}

bool RequestPort(const char* keys) {
  SendString(keys);
  switch (LookForMany(PortRequest)) {
    case 1:  // "turn deducted,"
      break;
    case 2:  // "any turns left."
      return StealEnded(StealStop::kNoTurns);
    case 3:  // "There is no port"
      return StealEnded(StealStop::kNoPort);
    default:
      return StealEnded(StealStop::kEsc);
  }
  if (!GetNumber(&CurrTurn)) return StealEnded(StealStop::kEsc);
  return true;
}

namespace {

// Waits for wanted; false when the command prompt comes first (the port
// offers no robbery) or on ESC.
bool Reached(const char* wanted) {
  TextSlot list[2] = {"", "Command"};
  std::snprintf(list[0], sizeof list[0], "%s", wanted);
  switch (LookForMany(list)) {
    case 1:
      return true;
    case 2:
      return StealEnded(StealStop::kNoRobbing);
    default:
      return StealEnded(StealStop::kEsc);
  }
}

}  // namespace

bool ChooseRobMenu(const char* key) {
  if (!Reached("[Pause]")) return false;
  SendString("!");
  Async_Send(Port, ' ');  // a real blank: SendString's blank is a pause
  if (!Reached("(?=Help)")) return false;
  SendString(key);
  return true;
}

int16_t Bust(int16_t sector) {
  if (IsStoredSector(sector)) Sectors[sector].Switch |= BustedSw;
  return StealEnded(StealStop::kBusted);
}

bool AwaitPrompt() {
  // The command prompt's end, "... (?=Help)? :": not the computer's prompt
  // nor the rob/steal question, which end otherwise.
  return WaitFor("(?=Help)? :") != 0;
}

bool EscWindow(const char* color, const char* text, int ms) {
  AnsiPrint(color);
  ConWrite(text);
  Con().Flush();  // seen during the pause, not after it
  Delay(ms);
  AnsiPrint("0m");
  if (!Con().KeyPressed()) return false;
  int scan;
  return ReadKeyFull(&scan) == key::kEsc;
}

void SayAtPrompt(const std::string& text) {
  if (Con().WhereX() != 1) ConWrite("\n");
  AnsiPrint("0;1;33m");
  ConWrite(text);
  ConWrite("\n");
  AnsiPrint("0m");
}

const char* StealWords(StealStop stop) {
  switch (stop) {
    case StealStop::kNone:
      return "done";
    case StealStop::kEsc:
      return LineClosed() ? "the line closed" : "ESC, the game may still wait for an answer";
    case StealStop::kNoTurns:
      return "no turns left";
    case StealStop::kNoPort:
      return "no port in this sector";
    case StealStop::kNotOffered:
      return "the port did not ask for the cargo";
    case StealStop::kNotSold:
      return "the port would not buy the cargo";
    case StealStop::kNoRobbing:
      return "the port offered no robbery";
    case StealStop::kNothingToSteal:
      return "nothing to steal";
    case StealStop::kBusted:
      return "busted, the port is marked";
  }
  return "";
}

bool MayStealOrRob() {
  if (Alignment <= -100) return true;
  AnsiPrint("1;31m");
  ConWrite("\n\nYou must have alignment less than -100 to use this command. \n\n");
  ConWrite("\n");
  AnsiPrint("0m");
  return false;
}

bool RefusedBusted(int16_t sector) {
  if (!IsStoredSector(sector) || !(Sectors[sector].Switch & BustedSw)) return false;
  AnsiPrint("1;31m");
  ConPrintf("\n\nBusted at the port of sector %d: not again until the busts clear.\n\n", sector);
  AnsiPrint("0m");
  return true;
}

void ResetStealState() {
  HoldsAvail[0] = '\0';
  QuashSector = TotalMines = 0;
  LastStolen = LastRobbed = 0;
  LastSteal = StealReport{};
}

}  // namespace qv
