#include <cstdlib>
#include <cstring>

#include "database/sectors.h"
#include "navigation/sector_reports.h"
#include "platform/console.h"
#include "session/primitives.h"

// The inaccessible-sector editor of the ether-probe routines.

namespace qv {

namespace {

void Instructions() {
  Con().ClrScr();
  Con().GotoXY(1, 19);
  AnsiPrint("1;35m");
  ConWrite("\n\nEnter:  sector number to be marked as inaccessible for the /E routines or \n");
  AnsiPrint("1;33m");
  ConWrite("       -sector number to mark a sector as accessable or \n");
  AnsiPrint("1;32m");
  ConWrite("        0  to mark all remaining unexplored sectors as inaccessible or \n");
  AnsiPrint("1;36m");
  ConWrite("       -0  to mark all sectors as accessable or\n");
  AnsiPrint("1;31m");
  ConWrite("        L  to get a list of all sectors marked as inaccessible. \n");
}

void ListInaccessible() {
  Con().ClrScr();
  Con().GotoXY(1, 1);
  AnsiPrint("1;37m");
  ConWrite("The following sectors are marked as inaccessible for the /E routines:\n");
  AnsiPrint("1;36m");
  for (int16_t s = 1; s <= NumSectors; ++s)
    if (Sectors[s].Switch & UnAccessSw) ConPrintf("%8d", s);
}

}  // namespace

void Unaccessable() {
  int n;
  for (;;) {
    Instructions();
    AnsiPrint("1;37m");
    if (!GetInputLine(static_cast<int16_t>(SectorDigits() + 1))) {  // a minus first
      Con().ClrScr();
      return;
    }
    n = std::atoi(InputLine);  // full width: 85536 is not 20000
    if (InputLine[0] == 'L' || InputLine[0] == 'l') {
      ListInaccessible();
      return;
    }
    if (n >= -NumSectors && n <= NumSectors) break;
  }
  if (n > 0) {
    Sectors[n].Switch |= UnAccessSw;
  } else if (n < 0) {
    Sectors[-n].Switch &= static_cast<uint8_t>(~UnAccessSw);
  } else if (std::strcmp(InputLine, "-0") == 0) {
    for (int16_t s = 1; s <= NumSectors; ++s)
      Sectors[s].Switch &= static_cast<uint8_t>(~UnAccessSw);
  } else if (std::strcmp(InputLine, "0") == 0) {
    for (int16_t s = 1; s <= NumSectors; ++s)
      if (std::strncmp(Sectors[s].PortType, "une", 3) == 0) Sectors[s].Switch |= UnAccessSw;
  }
  AnsiPrint("0m");
  ConWrite("\nDone.\n");
}

}  // namespace qv
