// Long range scans ("S"): the holographic scan shows the neighbouring
// sectors' displays, the density scan one line per neighbour.
#include <cctype>
#include <cstdio>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

// Shows the trader the sectors one warp away and lists those already known. Scan() picks a scan by
// the ship's equipment and a key. HoloScan() spends a turn and marks each neighbour as scanned,
// while DensityScan() does neither and just prints figures. Both walk the current sector's warps
// and fill a view for the shared display code. KnownScan() stands apart from the scanners and goes
// through the whole universe by sector number.
void Session::Scan() {
  const Ship& ship = game_.ship();
  if (!ship.holo_scanner && !ship.density_scanner) {
    con_.Write(Line(Text("1;31m", "You don't have a long range scanner.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Line(Text("1;36m", "Long Range Scan")) + Sgr(st_, "0m"));
  // At least one scanner is aboard by now, so this ship has the density scanner alone and there is
  // nothing to ask.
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
    // Translated inside the loop so that Enter ends it as D, the default in brackets.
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
  // Tested before the deduction, so turns never drop below zero here and a refused scan marks
  // nothing.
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
  // Redraws the trader's own sector last, so it ends up below the neighbours on the screen.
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
    // Derived from the hazard alone: 20 raises the flag, 19 does not.
    v.anomaly = sec.navhaz >= 20;
    out += DensityLine(v, st_);
  }
  con_.Write(out + Sgr(st_, "0m"));
}

void Session::KnownScan() {
  // The old style prints both lists without asking.
  if (st_.old()) {
    con_.Write(KnownSectorsListing() + "\r\n" + KnownPortsListing());
    return;
  }
  con_.Write(Text("35m", "Scan which (1=sectors, 2=ports) ? "));
  const int k = con_.Key();
  con_.Write(Sgr(st_, "0m"));
  // Just the two valid keys are echoed; another key ends the line and lists nothing.
  if (k == '1' || k == '2') con_.Write(std::string(1, static_cast<char>(k)));
  con_.Write("\r\n");
  if (k == '1') con_.Write(KnownSectorsListing());
  if (k == '2') con_.Write(KnownPortsListing());
}

std::string Session::KnownSectorsListing() const {
  std::vector<int16_t> known;
  // Sector numbers run from 1 to size inclusive, so the listing comes out in ascending order.
  for (int s = 1; s <= game_.universe().size; ++s)
    if (game_.Known(s)) known.push_back(static_cast<int16_t>(s));
  return Line(Text("32m", "You know the following sectors:")) + SectorList(known);
}

std::string Session::KnownPortsListing() const {
  std::string out = Line(Text("32m", "You know of the following ports:"));
  bool any = false;
  for (int s = 1; s <= game_.universe().size; ++s) {
    const Sector& sec = game_.universe().at(s);
    // A known sector without a port is skipped, and so is a port in a sector the trader doesn't
    // know.
    if (!game_.Known(s) || !sec.port.exists()) continue;
    any = true;
    char num[16];
    std::snprintf(num, sizeof num, "%5d", s);
    out += Line(Text("1;33m", num) + Text("0;32m", " : ") +
                Text("1;36m", PortLineText(sec.port.name, sec.port.port_class, st_)));
  }
  if (!any) out += Line(Text("1;31m", "None."));
  return out + Sgr(st_, "0m");
}

}  // namespace qv::sim
