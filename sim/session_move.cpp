// The questions a move can bring: the TransWarp drive for a sector that is
// not adjacent, an avoided sector entered all the same, and another trader's
// fighters in the sector entered.
#include <cctype>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

namespace {

// Holds of Fuel Ore, taken from cargo[0], for each hop of the course.
constexpr int kFuelPerHop = 3;

}  // namespace

// False means that the drive was declined at the first question. True means that the matter ended
// here, which includes backing out later or lacking fuel, so it does not tell the caller that the
// ship moved.
bool Session::TransWarp(int target, const std::vector<int16_t>& path) {
  con_.Write(Text("0;35m", "Do you want to use the TransWarp drive? "));
  bool use = con_.ReadYesNo(false);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!use) return false;
  GameState& s = game_.state();
  // The path includes both ends and must not be empty. Five sectors make 4 hops and cost 12 holds
  // of ore.
  const int hops = static_cast<int>(path.size()) - 1;
  const int fuel = kFuelPerHop * hops;
  con_.Write("\r\n" + Line(Text("32m", "TransWarp Locked on Sector ") +
                           Text("1;33m", std::to_string(target)) + Text("0;32m", " is ") +
                           Text("1;33m", std::to_string(hops)) + Text("0;32m", " hops away.")));
  auto it = s.fighters.find(static_cast<int16_t>(target));
  // The blind jump question comes up only when the player has no deployed fighters in the target
  // sector.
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
  // The state changes only after the last question, so backing out earlier costs nothing. Fuel
  // grows with the distance, but turns are charged once, as for a single warp.
  s.ship.cargo[0] -= fuel;
  s.player.turns -= s.ship.turns_per_warp;
  s.player.sector = static_cast<int16_t>(target);
  // The sector is marked as explored before ShowSector() displays it.
  s.explored[target] = 1;
  con_.Write("\r\n" + Line(Text("1;33m", "TransWarp jump to Sector " + std::to_string(target))) +
             Sgr(st_, "0m") + "\r\n");
  ShowSector(target);
  return true;
}

// The target must already be on the avoid list: a "no" toggles it, which would add a sector that
// was not there.
void Session::AskAvoid(int target) {
  con_.Write(Line(Text("1;31m", "Sector " + std::to_string(target) + " is on your avoid list.")) +
             Text("0;35m", "Avoid this sector in the future? ") + Text("1;33m", "(Y/N) "));
  bool keep = con_.ReadYesNo(false);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!keep) game_.ToggleAvoid(target);
}

void Session::Encounter(int from) {
  // The force is looked up again on each round, because an attack can change or remove it and an
  // old pointer may no longer hold.
  for (EnemyForce* e = game_.EnemiesHere(); e != nullptr; e = game_.EnemiesHere()) {
    con_.Write("\r\n" + EncounterLine(game_.ship().fighters, e->count, st_) +
               EncounterOptions(st_));
    const int k = std::toupper(con_.Key());
    switch (k) {
      case 'A': {
        Echo(k);
        const int32_t most = game_.ship().fighters;
        con_.Write(Text("35m", "How many fighters do you wish to use ") +
                   Text("1;33m", "(0 to " + Commas(most) + ")") + Text("0;35m", " [0] ? ") +
                   Sgr(st_, "1;33m"));
        std::optional<int64_t> n = con_.ReadNumber(9);
        con_.Write(Sgr(st_, "0m") + "\r\n");
        // An excessive number is refused, not cut down, and the question is put again.
        if (n && *n > most) {
          con_.Write(Line(Text("1;31m", "You don't have that many fighters.")) + Sgr(st_, "0m"));
          break;
        }
        // Enter alone sends 0 fighters.
        const WaveResult r = game_.AttackEnemies(n ? static_cast<int32_t>(*n) : 0);
        // What is left in the sector decides whether the encounter is over, not the figures in the
        // result.
        if (game_.EnemiesHere() == nullptr) {
          con_.Write(Line(Text("1;32m", "You destroyed all the fighters in the sector.")) +
                     Sgr(st_, "0m"));
          return;
        }
        con_.Write(Line(Text("32m", "You lost ") + Text("1;33m", Commas(r.lost)) +
                        Text("0;32m", " fighter(s), ") +
                        Text("1;33m", Commas(game_.ship().fighters)) + Text("0;32m", " remain.")) +
                   Sgr(st_, "0m"));
        break;
      }
      case 'R':
        Echo(k);
        con_.Write(
            Line(Text("32m", "You retreat to sector ") + Text("1;33m", std::to_string(from))) +
            Sgr(st_, "0m") + "\r\n");
        // The ship is moved back before the sector is shown, so the display matches its new
        // position.
        game_.Retreat(from);
        ShowSector(from);
        return;
      case 'D':
        Echo(k);
        ShowSector(game_.player().sector);
        break;
      case 'I':
        Echo(k);
        Info();
        break;
      case '?':
        Echo(k);
        con_.Write(Line(Text("1;36m", "A Attack the fighters  R Retreat  D Display  I Info")) +
                   Sgr(st_, "0m"));
        break;
      default:
        break;  // the question stands
    }
  }
}

}  // namespace qv::sim
