// Long range scans ("S"): the holographic scan shows the neighbouring
// sectors' displays, the density scan one line per neighbour.
#include <cctype>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

void Session::Scan() {
  const Ship& ship = game_.ship();
  if (!ship.holo_scanner && !ship.density_scanner) {
    con_.Write(Line(Text("1;31m", "You don't have a long range scanner.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Line(Text("1;36m", "Long Range Scan")) + Sgr(st_, "0m"));
  if (!ship.holo_scanner) {
    con_.Write("\r\n");
    DensityScan();
    return;
  }
  con_.Write(Text("35m", "Select ") + Text("1;33m", "(H)") + Text("0;35m", "olo Scan or ") +
             Text("1;33m", "(D)") + Text("0;35m", "ensity Scan or ") + Text("1;33m", "(Q)") +
             Text("0;35m", "uit? ") + Text("1;33m", "[D]") + Text("0;35m", " "));
  int k = 0;
  while (k != 'H' && k != 'D' && k != 'Q') {
    k = std::toupper(con_.Key());
    if (k == kEnter) k = 'D';
  }
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (k == 'H') HoloScan();
  if (k == 'D') {
    con_.Write("\r\n");
    DensityScan();
  }
}

void Session::HoloScan() {
  Player& pl = game_.player();
  if (pl.turns <= 0) {
    con_.Write(Line(Text("1;31m", "You don't have any turns left.")) + Sgr(st_, "0m"));
    return;
  }
  --pl.turns;
  con_.Write(
      Line(Text("1;33m", "One turn deducted, ") + std::to_string(pl.turns) + " turns left.") +
      Sgr(st_, "0m"));
  for (int s : game_.here().warps) {
    SectorView v = ViewOfSector(game_, s);
    v.show_warps = false;
    con_.Write("\r\n" + SectorDisplay(v, st_));
    game_.MarkScanned(s);
  }
  con_.Write("\r\n");
  ShowSector(pl.sector);
}

void Session::DensityScan() {
  std::string out = DensityHeading(st_);
  for (int s : game_.here().warps) {
    const Sector& sec = game_.universe().at(s);
    DensityView v;
    v.sector = s;
    v.known = game_.Known(s);
    v.density = game_.Density(s);
    v.warps = static_cast<int>(sec.warps.size());
    v.navhaz = sec.navhaz;
    v.anomaly = sec.navhaz >= 20;
    out += DensityLine(v, st_);
  }
  con_.Write(out + Sgr(st_, "0m"));
}

}  // namespace qv::sim
