#include "navigation/search_state.h"

#include <cstring>

#include "platform/console.h"
#include "session/primitives.h"

namespace qv {

int16_t AdjacentWidthFor(int16_t num_sectors) {
  if (num_sectors > 9999) return 6;
  return num_sectors > 1000 ? 5 : 4;
}

void ResetSearchState() {
  PreCommand = 0;
  Depth = 0;
  MaxCol = 5;
  DisplayWidth = 15;
  AdjacentWidth = 4;
  ContWarp = 0;
  SearchLevel = 0;
  MaxLevel = 24;
  NumFound = 0;
  MaxFound = 0;
  LastFound = 0;
  PreSector = 0;
  std::memset(ListSector, 0, sizeof ListSector);
  std::memcpy(PrevPort, "   ", 4);
  SearchLevel2 = 0;
  FinalSector = 0;
  IsolatedCount = 0;
  SubCommand = 0;
}

bool EscapeWaiting() {
  if (!Con().KeyPressed()) return false;
  int scan = 0;
  return ReadKeyFull(&scan) == key::kEsc;
}

void NoInfoMsg() {
  if (NumFound != 0) return;
  Con().GotoXY(1, 2);
  AnsiPrint("1;35m");
  ConWrite("\nInsufficient information exists for this sector");
}

}  // namespace qv
