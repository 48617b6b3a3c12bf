// Fighters on the way: deploying them here (/F and the go-to's deploy step)
// and answering an encounter with enemy fighters.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "automation/goto.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// What "F" can bring: the count question, a refusal, or the prompt again.
constexpr TextSlot kDeployStart[4] = {"this sector?", "your control", "not allow", "?=Help)"};
// What an encounter can ask.
constexpr TextSlot kEncounter[3] = {"Option?", "your action", "?=Help)"};

void TypeCount(int16_t count) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", count);
  SendString(digits);
  SendString("!");
}

void Stopped(const char* text) {
  AnsiPrint("1;31m");
  ConPrintf("\n%s\n", text);
  AnsiPrint("0m");
  StopGoTo(text);
}

// Sectors 1 to 10 and the StarDock's, where the game allows no fighters.
bool InFedSpace(int16_t sector) {
  return sector <= 10 || std::strcmp(Sectors[sector].PortType, "999") == 0;
}

}  // namespace

void DeployFighter() {
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  if (!IsStoredSector(CurrSector) || InFedSpace(CurrSector)) return;
  SendString("F");
  switch (LookForMany(kDeployStart)) {
    case 1:  // "How many fighters do you want defending this sector?"
      break;
    case 2:  // "not under your control"
    case 3:  // "does not allow"
      WaitFor("?=Help)");
      return;
    default:  // the prompt again, or ESC
      return;
  }
  TypeCount(DeployNumbFighters);
  // The type question comes only for a corporation's member; the mode question always.
  if (DeployNumbFighters > 0) {
    if (LookFor("(C)orporate", "(T)oll")) {
      SendString(DeployTypeCode[DeployType]);
      if (!WaitFor("(T)oll")) return;
    }
    SendString(DeployModeCode[DeployMode]);
  }
  if (WaitFor("?=Help)") && IsStoredSector(CurrSector)) {
    Sectors[CurrSector].Fighters = static_cast<uint16_t>(std::max<int16_t>(DeployNumbFighters, 0));
    Sectors[CurrSector].Switch2 &= static_cast<uint8_t>(~(ThousandSw | MillionSw));
  }
}

void DeployFighterCommand() {
  DeployFighter();
  if (!IsStoredSector(CurrSector) || !InFedSpace(CurrSector)) return;
  AnsiPrint("1;31m");
  ConWrite("\nFighters are never deployed in FedSpace.\n");
  AnsiPrint("0m");
}

void AttackFightersTime() {
  int16_t theirs = 0;
  // A word where the count stands ("many") reads as 0: no count.
  const bool counted = GetNumber(&theirs) != 0 && !(ModemData >= 'a' && ModemData <= 'z');
  if (AttackFighters == 0 || !counted || AttackFighters <= theirs) {
    char text[64];
    std::snprintf(text, sizeof text, "Enemy fighters (%d).  Take over.", theirs);
    Stopped(text);
    return;
  }
  if (LookForMany(kEncounter) != 1) {
    Stopped("Enemy fighters, no attack offered.  Take over.");
    return;
  }
  SendString("A");
  int16_t most = 0;
  if (!WaitFor("wish to use") || !WaitFor(" to ") || !GetNumber(&most)) {
    Stopped("Enemy fighters, attack not set.  Take over.");
    return;
  }
  if (most <= theirs) {  // too few aboard to win: nothing is sent into the fight
    TypeCount(0);
    Stopped("Too few fighters to attack.  Take over.");
    return;
  }
  TypeCount(std::min(AttackFighters, most));
}

}  // namespace qv
