// Ether probes ("E"): a probe flies the shortest course to its destination,
// showing each sector it enters, and destroys itself there, unless another
// trader's fighters on the way destroy it first.
#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

void Session::LaunchProbe() {
  Ship& ship = game_.ship();
  con_.Write(Heading(st_, "<Launch Ether Probe>") + "\r\n");
  if (ship.probes <= 0) {
    con_.Write(Line(Text("1;31m", "You do not have any Ether Probes.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Line(Text("32m", "Ether Probe loaded in launch tube, ") +
                  Text("1;33m", std::to_string(ship.probes - 1)) + Text("0;32m", " remaining.")) +
             Text("35m", "Please enter a destination for this probe : "));
  std::optional<int> to = ReadSector();
  if (!to || *to == 0) {
    con_.Write(Line(Text("1;31m", "Probe launch aborted.")) + Sgr(st_, "0m"));
    return;
  }
  if (!game_.universe().Valid(*to) || *to == game_.player().sector) {
    con_.Write(Line(Text("1;31m", "Invalid sector number.")) + Sgr(st_, "0m"));
    return;
  }
  std::vector<int16_t> path = game_.Course(game_.player().sector, *to);
  if (path.empty()) {
    con_.Write(Line(Text("1;31m", "No route to that sector!")) + Sgr(st_, "0m"));
    return;
  }
  --ship.probes;
  std::string out;
  for (size_t i = 1; i < path.size(); ++i) {
    SectorView v = ViewOfSector(game_, path[i]);
    v.show_warps = false;
    out +=
        Line(Text("1;33m", "Probe entering sector : ") + Text("1;36m", std::to_string(path[i]))) +
        Sgr(st_, "0m") + "\r\n" + SectorDisplay(v, st_) + "\r\n";
    game_.MarkScanned(path[i]);
    // Another trader's fighters in the sector shoot the probe down.
    if (game_.state().enemies.count(path[i]) != 0) {
      con_.Write(out + Line(Text("1;31m", "Probe Destroyed!")) + Sgr(st_, "0m"));
      return;
    }
  }
  con_.Write(out + Line(Text("1;31m", "Probe Self Destructs")) + Sgr(st_, "0m"));
}

}  // namespace qv::sim
