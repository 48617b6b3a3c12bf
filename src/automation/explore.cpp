// Exploring: /e moves towards the nearest unexplored sector, /Ne goes on
// leg after leg through the go-to, /0e clears the explored set.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "automation/goto.h"
#include "automation/trade.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/explore_search.h"
#include "navigation/search_state.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// Turns left and turns per warp from the ship information, so that the turn
// limit counts what the game counts.
void ReadTurns() {
  SendString("I");
  int16_t per_warp = 0, left = 0;
  if (WaitFor("Turns to Warp") && WaitFor(":") && GetNumber(&per_warp) && per_warp > 0)
    TurnsPerWarp = per_warp;
  if (WaitFor("Turns left") && WaitFor(":") && GetNumber(&left)) CurrTurn = left;
  WaitFor("(?=Help)");
}

// One leg: the nearest unexplored sector, chosen at random among the nearest,
// or the sector before it; typed, or gone to through the go-to.
void ExploreLeg() {
  if (!ExploreSearch(CurrSector)) {
    AutoExploreOn = 0;
    return;
  }
  if (NumFound == 0) {
    Con().ClrScr();
    NoInfoMsg();
    StopGoTo("nothing left to explore");
    return;
  }
  const int16_t pick = random(NumFound);
  const bool stop_before = HoloScanOn && EHoloStopOn && PreFound[0] != CurrSector;
  const int16_t target = stop_before ? PreFound[pick] : Found[pick];
  if (ExploreScanningOn) {
    GoToCommand(target);
  } else {
    TypeSector(target);
  }
}

}  // namespace

void PreExploreRecursive(int16_t a) {
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  const bool first_leg = AutoExploreOn == 0;
  // A number typed makes it repeat, even the number of the sector the ship is in.
  AutoExploreOn = InputLine[0] != '\0' ? a : 0;
  if (std::strcmp(InputLine, "0") == 0) {
    AutoExploreOn = 0;
    ResetExplored();
    return;
  }
  if (AutoExploreOn != 0 && ExploreScanningOn == 0) {
    ConWrite("\nSet RTO to scan when using /e first.\n");
    AutoExploreOn = 0;
    return;
  }
  if (AutoExploreOn != 0 && first_leg) ReadTurns();
  ExploreLeg();
}

void AutoExploreTime() {
  if (GoToSector != CurrSector) return;
  if (UnexploredCount >= AutoExploreOn && HoloScanOn) {
    HoloScan();
    return;
  }
  if (EscapeInWindow()) {
    StopGoTo("ESC");
    AnsiPrint("1;33m");
    ConWrite("Command: ");
    return;
  }
  // The next leg as such: the number typed with /Ne is no sector here, and
  // InputLine holds whatever was typed last.
  ExploreLeg();
}

void ResetExplored() {
  int16_t count = 0, explored = 0;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    if (std::strncmp(Sectors[n].PortType, "une", 3) != 0) ++count;
    if (Sectors[n].Switch & ExploredSw) ++explored;
  }
  AnsiPrint("1;35m");
  if (SubExploredOn) {
    ConPrintf("\n\n\n%d sectors initially explored.", count);
    ConPrintf("\n%d sectors subsequently explored.", explored);
  } else {
    ConPrintf("\n\n\n%d sectors explored.", count);
    if (count != explored) ConPrintf("\nIncorrect Count2 value %d", explored);
  }
  AnsiPrint("1;36m");
  ConWrite("\n\nClearing the explored sectors means the /u and /e commands will identify ");
  ConWrite("\nall sectors as unexplored permiting you to traverse the entire universe ");
  ConWrite("\nagain.  The port and warp to information is not cleared. ");
  AnsiPrint("1;33m");
  ConWrite("\nAre you sure you want to clear the explored sectors (y/n)? (Enter=No) \n");
  AnsiPrint("1;37m");
  int k = 0;
  do {
    k = std::tolower(WaitKey());
  } while (k != 'y' && k != 'n' && k != '\r' && k != key::kEsc && !LineClosed());
  if (k == 'y') {
    for (int16_t n = 1; n <= NumSectors; ++n)
      Sectors[n].Switch &= static_cast<uint8_t>(~ExploredSw);
    SubExploredOn = 1;
  }
  SendString("!!");
}

}  // namespace qv
