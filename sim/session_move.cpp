// The questions a move can bring: the TransWarp drive for a sector that is
// not adjacent, and an avoided sector entered all the same.
#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

namespace {

constexpr int kFuelPerHop = 3;

}  // namespace

bool Session::TransWarp(int target, const std::vector<int16_t>& path) {
  con_.Write(Text("0;35m", "Do you want to use the TransWarp drive? "));
  bool use = con_.ReadYesNo(false);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!use) return false;
  GameState& s = game_.state();
  const int hops = static_cast<int>(path.size()) - 1;
  const int fuel = kFuelPerHop * hops;
  con_.Write("\r\n" + Line(Text("32m", "TransWarp Locked on Sector ") +
                           Text("1;33m", std::to_string(target)) + Text("0;32m", " is ") +
                           Text("1;33m", std::to_string(hops)) + Text("0;32m", " hops away.")));
  auto it = s.fighters.find(static_cast<int16_t>(target));
  if (it == s.fighters.end() || it->second.count <= 0) {
    con_.Write(Text("1;31m", "Do you want to make this jump blind? "));
    bool blind = con_.ReadYesNo(false);
    con_.Write(Sgr(st_, "0m") + "\r\n");
    if (!blind) return true;
  }
  if (s.ship.cargo[0] < fuel) {
    con_.Write(Line(Text("1;31m", "You do not have enough Fuel Ore to make the jump.")) +
               Sgr(st_, "0m"));
    return true;
  }
  con_.Write(Text("0;35m", "All Systems Ready, shall we engage? "));
  bool engage = con_.ReadYesNo(false);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!engage) return true;
  s.ship.cargo[0] -= fuel;
  s.player.turns -= s.ship.turns_per_warp;
  s.player.sector = static_cast<int16_t>(target);
  s.explored[target] = 1;
  con_.Write("\r\n" + Line(Text("1;33m", "TransWarp jump to Sector " + std::to_string(target))) +
             Sgr(st_, "0m") + "\r\n");
  ShowSector(target);
  return true;
}

void Session::AskAvoid(int target) {
  con_.Write(Line(Text("1;31m", "Sector " + std::to_string(target) + " is on your avoid list.")) +
             Text("0;35m", "Avoid this sector in the future? ") + Text("1;33m", "(Y/N) "));
  bool keep = con_.ReadYesNo(false);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!keep) game_.ToggleAvoid(target);
}

}  // namespace qv::sim
