#include "navigation/pending_session.h"

#include "database/sectors.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv::navpending {

int16_t SelectColor(int16_t n) {
  return DisplayClass(n);
}

void PrintSector(int16_t n) {
  Con().GotoXY(41, 25);
  Con().ClrEol();
  Con().GotoXY(41, 25);
  AnsiPrint("0;1;40;37m");
  ConWrite(n == CurrSector ? "Current: " : "Sector: ");
  const SECTORS& s = Sectors[n];
  AnsiPrint(PortColor[SelectColor(n)]);
  ConPrintf("%d %s ", n, s.PortType);
  if (s.Switch & LaneSw) {
    AnsiPrint("1;34m");
    ConWrite("MSL ");
  }
  AnsiPrint("1;36m");
  ConPrintf("%s ", s.Notation);
  AnsiPrint("1;35m");
  if (std::string_view(s.Percentage, 3) != "   ") ConPrintf("%s ", s.Percentage);
  AnsiPrint("1;31m");
  if (s.Fighters != 0) ConWrite("Ftr ");
  AnsiPrint("1;32m");
  ConWrite(CurrProduct);
  AnsiPrint("0m");
}

void NoInfoMsg() {
  if (NumFound != 0) return;
  Con().GotoXY(1, 2);
  AnsiPrint("1;35m");
  ConWrite("\nInsufficient information exists for this sector");
}

}  // namespace qv::navpending
