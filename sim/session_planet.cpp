// Planets ("L"): landing on the one planet of a sector or on one of a list,
// Terra's colonists, and the planet menu: its display, colonists and product
// taken or left, the citadel's shield generator.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/planets.h"
#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

namespace {

// The order matches the product slots of planets and ship: index 0 is Fuel Ore here and in
// cargo[0].
const char* const kAreaNames[kProducts] = {"Fuel Ore", "Organics", "Equipment"};

// Text already as wide as the column is returned whole, so a long name shifts the rest of its row
// but is not cut.
std::string Padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The width counts the separators that Commas() adds. A five-character result in a column of nine
// gets four leading spaces. The cast avoids comparing a signed with an unsigned value, and the
// length test keeps the subtraction from wrapping round.
std::string Right(int64_t n, int width) {
  std::string s = Commas(n);
  return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

// The menus test this before their own commands, since the key depends on the style in use.
bool Session::LeaveKey(int k) const {
  return std::toupper(k) == (st_.old() ? 'L' : 'Q');
}

void Session::Land() {
  Sector& here = game_.state().universe.at(game_.player().sector);
  if (here.planets.empty()) {
    con_.Write(Line(Text("1;31m", "There isn't a planet in this sector.")) + Sgr(st_, "0m"));
    return;
  }
  // With one planet in the sector there is nothing to choose and the list is skipped.
  size_t index = 0;
  if (here.planets.size() > 1) {
    std::string out = Line(Text("32m", "<Preparing ship to land on planet surface>")) + "\r\n" +
                      Line(Text("1;33m", "  Registry# and Planet Name") +
                           Text("0;32m", "                Level")) +
                      Line(Text("32m", "  ----------------------------------------------"));
    for (size_t i = 0; i < here.planets.size(); ++i) {
      const Planet& p = here.planets[i];
      char number[16];
      // The number shown comes from the whole universe, not from the row in this list.
      // FindPlanet() below turns it back into a sector and an index.
      std::snprintf(number, sizeof number, "%3d",
                    PlanetNumber(game_.universe(), game_.player().sector, i));
      out += Line(Text("1;33m", std::string("   <") + number + "> ") +
                  Text("0;36m", Padded(p.name, 30)) +
                  Text("32m", " Level " + std::to_string(p.citadel)));
    }
    con_.Write(out + "\r\n" + Text("35m", "Land on which planet ") + Text("1;33m", "<Q to abort>") +
               Text("0;35m", " ? "));
    std::string digits;
    for (;;) {
      const int k = con_.Key();
      if (k == kEnter) break;
      // Q aborts only while no digit has been typed; after that it is ignored like other letters.
      if (std::toupper(k) == 'Q' && digits.empty()) {
        con_.Write(Line("Q") + Line(Text("1;31m", "Landing aborted.")) + Sgr(st_, "0m"));
        return;
      }
      // Five digits give at most 99999, which std::stoi() can always convert to an int.
      if (std::isdigit(k) && digits.size() < 5) {
        digits.push_back(static_cast<char>(k));
        con_.Write(std::string(1, static_cast<char>(k)));
      }
    }
    con_.Write("\r\n");
    // Enter alone is looked up as 0. A result with sector 0 means that no planet was found.
    const PlanetRef ref = FindPlanet(game_.universe(), digits.empty() ? 0 : std::stoi(digits));
    if (ref.sector == 0) {
      con_.Write(Line(Text("1;31m", "Invalid registry number, landing aborted.")) + Sgr(st_, "0m"));
      return;
    }
    // A number can be valid and still belong to a planet elsewhere, so the sector is compared
    // before the index is used here.
    if (ref.sector != game_.player().sector) {
      con_.Write(Line(Text("1;31m", "That planet is not in this sector.")) + Sgr(st_, "0m"));
      return;
    }
    index = ref.index;
  }
  // The first planet of sector 1 is Terra, which has its own dialogue in place of the planet menu.
  if (game_.player().sector == 1 && index == 0) {
    LandOnTerra();
    return;
  }
  con_.Write(Line(Text("32m", "Landing sequence engaged...")) + "\r\n");
  OnPlanet(game_.player().sector, index);
}

void Session::LandOnTerra() {
  Ship& ship = game_.ship();
  con_.Write(Line(Text("32m", "Landing on Terra...  ") + Heading(st_, "<Land on Terra>")) +
             Line(Text("32m", "The Federation's colonists are ready to board.")));
  Pause();
  con_.Write(Text("35m", "Do you wish to (L)eave or (T)ake Colonists? ") + Text("1;33m", "[T]") +
             Text("0;35m", " "));
  const int k = std::toupper(con_.Key());
  // Enter counts as T, the default in brackets. L puts every colonist aboard ashore, and any other
  // key leaves with nothing changed.
  if (k != 'T' && k != kEnter) {
    con_.Write(Line(k == 'L' ? "L" : "") + Sgr(st_, "0m"));
    if (k == 'L') {
      ship.cargo[kColonists] = 0;
      con_.Write(Line(Text("32m", "The Colonists disembark on Terra.")) + Sgr(st_, "0m"));
    }
    return;
  }
  con_.Write(Line("T"));
  // A negative number of empty holds is treated as none.
  const int32_t most = std::max(0, ship.Empty());
  con_.Write(Text("35m", "How many groups of Colonists do you want to take ") +
             Text("1;33m", "([" + std::to_string(most) + "] empty holds)") + Text("0;35m", " ? "));
  // Enter alone takes as many as fit, and a larger number is cut down without complaint: with 40
  // empty holds, 75 becomes 40.
  const int64_t n = std::min<int64_t>(con_.ReadNumber(6).value_or(most), most);
  con_.Write("\r\n");
  if (n <= 0) return;
  ship.cargo[kColonists] += static_cast<int32_t>(n);
  con_.Write(Line(Text("32m", "The Colonists file aboard your ship.")) + Sgr(st_, "0m"));
}

// The text is built from the current state at each call, so displaying again after a transfer
// shows the new amounts. The last column is the ship's own cargo.
std::string Session::PlanetDisplay(int sector, size_t index) {
  const Planet& p = game_.universe().at(sector).planets[index];
  std::string out =
      Line(Text("32m", "Planet #") +
           Text("1;33m", std::to_string(PlanetNumber(game_.universe(), sector, index))) +
           Text("0;32m", " in sector ") + Text("1;33m", std::to_string(sector)) +
           Text("0;32m", ": ") + Text("1;36m", p.name)) +
      Line(Text("32m", std::string("Class ") + p.planet_class)) +
      Line(Text("32m", "Claimed by: ") + Text("1;36m", p.owned ? game_.player().name : "Nobody")) +
      "\r\n" + Line(Text("1;35m", "  Item    Colonists  Colonists    Daily     Planet      Ship")) +
      Line(Text("1;35m", "           (1000s)   2 Build 1   Product    Amount     Amount")) +
      Line(Text("32m", " -------  ---------  ---------  ---------  ---------  ---------"));
  for (int k = 0; k < kProducts; ++k) {
    const int per_unit = ColonistsPerUnit(p.planet_class, k);
    // Zero colonists per unit marks a product with no output here and must not be used as a
    // divisor. Otherwise the division rounds down: 1000 colonists at 7 per unit give 142 a day.
    const int32_t daily = per_unit == 0 ? 0 : p.colonists[k] / per_unit;
    out += Line(Text("36m", Padded(kAreaNames[k], 9)) + Right(p.colonists[k], 10) +
                Right(per_unit, 11) + Right(daily, 11) + Right(p.product[k], 11) +
                Right(game_.ship().cargo[k], 11));
  }
  if (p.citadel > 0)
    out += "\r\n" +
           Line(Text("32m", "Planet has a level ") + Text("1;33m", std::to_string(p.citadel)) +
                Text("0;32m", " Citadel.") +
                (p.citadel >= kShieldCitadelLevel
                     ? Text("0;32m", "  Planetary shields: ") + Text("1;33m", Commas(p.shields))
                     : ""));
  return out + Sgr(st_, "0m");
}

void Session::OnPlanet(int sector, size_t index) {
  // This refers straight into the game state, so what PlanetCargo() and Citadel() change through
  // it is lasting.
  Planet& p = game_.state().universe.at(sector).planets[index];
  con_.Write(PlanetDisplay(sector, index));
  for (;;) {
    con_.EndLine();
    con_.Write("\r\n" + Text("35m", "Planet command ") + Text("1;33m", "(?=help)") +
               Text("0;35m", " [D] "));
    const int k = con_.Key();
    if (LeaveKey(k)) {
      Echo(k);
      con_.Write(Line(Text("32m", "Blasting off from ") + Text("1;36m", p.name)) + Sgr(st_, "0m"));
      return;
    }
    switch (std::toupper(k)) {
      case 'D':
      case kEnter:
        // Enter runs the default command, so D is echoed in its place.
        Echo('D');
        con_.Write(PlanetDisplay(sector, index));
        break;
      case 'S':
        Echo(k);
        PlanetCargo(p, kColonists);
        break;
      case 'T':
        Echo(k);
        PlanetCargo(p, -1);
        break;
      case 'C':
        Echo(k);
        Citadel(p);
        break;
      case '?':
        Echo(k);
        con_.Write(Line(Text("1;36m", "  D  Display    S  Take or leave colonists")) +
                   Line(Text("1;36m", "  T  Take or leave product    C  Enter the citadel")) +
                   Line(Text("1;36m",
                             std::string("  ") + (st_.old() ? "L" : "Q") + "  Leave the planet")) +
                   Sgr(st_, "0m"));
        break;
      default:
        break;
    }
  }
}

// Colonists (what == kColonists) or a product taken from the planet or left
// on it.
void Session::PlanetCargo(Planet& p, int what) {
  // One dialogue serves both kinds of cargo. The source, destination and limits are settled first,
  // and the transfer at the end is then the same for each.
  Ship& ship = game_.ship();
  const bool colonists = what == kColonists;
  con_.Write(Heading(st_, colonists ? "<Take/Leave Colonists>" : "<Take/Leave Product>") + "\r\n");
  Pause();
  con_.Write(
      Text("35m", colonists ? "(L)eave or (T)ake Colonists? " : "(L)eave or (T)ake Product? ") +
      Text("1;33m", "[T]") + Text("0;35m", " "));
  int k = std::toupper(con_.Key());
  if (k == kEnter) k = 'T';
  if (k != 'T' && k != 'L') {
    con_.Write("\r\n");
    return;
  }
  const bool take = k == 'T';
  con_.Write(Line(std::string(1, static_cast<char>(k))));
  con_.Write(Text("35m", colonists ? (take ? "Take from which Production? " : "Which Production? ")
                                   : "Which product? ") +
             Text("1;33m", "(1-3)") + Text("0;35m", " "));
  int area = 0;
  // Only 1 to 3 set the area. Enter leaves it at 0, which cancels the transfer, and other keys are
  // ignored.
  for (int key = 0; area == 0;) {
    key = con_.Key();
    if (key >= '1' && key <= '3') area = key - '0';
    if (key == kEnter) break;
  }
  if (area == 0) {
    con_.Write("\r\n");
    return;
  }
  con_.Write(Line(std::to_string(area)));
  const int a = area - 1;
  // The planet keeps its colonists apart by production area, while the ship has a single slot for
  // them. Colonists taken from one area can therefore be left in another.
  const int slot = colonists ? kColonists : a;
  // This is a reference, so the additions and subtractions below change the planet itself.
  int32_t& on_planet = colonists ? p.colonists[a] : p.product[a];
  const int32_t room = colonists ? kAreaColonistsMax - on_planet : kPlanetProductMax - on_planet;
  // Taking is limited by the planet's stock and the empty holds, leaving by the ship's stock and
  // the room under the planet's maximum. With 300 on the planet and 50 empty holds, 50 can be
  // taken. Negative room counts as none.
  const int32_t most = take ? std::min(on_planet, std::max(0, ship.Empty()))
                            : std::min(ship.cargo[slot], std::max(0, room));
  const std::string what_text =
      colonists ? "groups of Colonists" : std::string("holds of ") + kAreaNames[a];
  con_.Write(
      Text("35m", "How many " + what_text + " do you want to " + (take ? "take" : "leave") + " ") +
      Text("1;33m", "([" + std::to_string(most) + "] " +
                        (take ? (colonists ? "empty holds" : "on the planet") : "on board") + ")") +
      Text("0;35m", " ? "));
  // Enter alone moves the most possible, and a larger number is reduced to it.
  const int64_t n = std::min<int64_t>(con_.ReadNumber(6).value_or(most), most);
  con_.Write("\r\n");
  if (n <= 0) return;
  const int32_t moved = static_cast<int32_t>(n);
  // The same amount leaves one side and joins the other, so the total of ship and planet stays the
  // same.
  if (take) {
    on_planet -= moved;
    ship.cargo[slot] += moved;
  } else {
    on_planet += moved;
    ship.cargo[slot] -= moved;
  }
  con_.Write(Line(Text("32m", "Done. The planet has ") + Text("1;33m", Commas(on_planet)) +
                  Text("0;32m", colonists ? " thousand colonists there." : " units there.")) +
             Sgr(st_, "0m"));
}

void Session::Citadel(Planet& p) {
  if (p.citadel <= 0) {
    con_.Write(Line(Text("1;31m", "There is no Citadel on this planet.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Heading(st_, "<Enter Citadel>") + "\r\n");
  // Unlike the computer, this menu writes its prompt again after a key it does not know.
  for (;;) {
    con_.EndLine();
    con_.Write("\r\n" + Text("35m", "Citadel command ") + Text("1;33m", "(?=help)") +
               Text("0;35m", " "));
    const int k = con_.Key();
    if (LeaveKey(k)) {
      Echo(k);
      return;
    }
    if (std::toupper(k) == 'G') {
      Echo(k);
      CitadelShields(p);
    } else if (k == '?') {
      Echo(k);
      con_.Write(
          Line(Text("1;36m", "  G  Shield generator")) +
          Line(Text("1;36m", std::string("  ") + (st_.old() ? "L" : "Q") + "  Leave the citadel")) +
          Sgr(st_, "0m"));
    }
  }
}

void Session::CitadelShields(Planet& p) {
  Ship& ship = game_.ship();
  // Having a citadel is not enough, as the generator needs a minimum level.
  if (p.citadel < kShieldCitadelLevel) {
    con_.Write(Line(Text("1;31m", "This Citadel has no Planetary Shielding System.")) +
               Sgr(st_, "0m"));
    return;
  }
  con_.Write(Line(Text("32m", "The planet has ") + Text("1;33m", Commas(p.shields)) +
                  Text("0;32m", " shield points.")) +
             Text("35m", "Transfer To (T) or From (F) the planet? ") + Text("1;33m", "[T]") +
             Text("0;35m", " "));
  int k = std::toupper(con_.Key());
  if (k == kEnter) k = 'T';
  if (k != 'T' && k != 'F') {
    con_.Write("\r\n");
    return;
  }
  con_.Write(Line(std::string(1, static_cast<char>(k))));
  const bool to = k == 'T';
  if (to)
    con_.Write(Line(Text("32m", "You have ") + Text("1;33m", Commas(ship.shields)) +
                    Text("0;32m", " shield points aboard.")));
  // The limit is the smaller of what the giving side has and what the receiving side can still
  // hold, so neither maximum is passed.
  const int32_t most_points = to ? std::min(ship.shields, kPlanetShieldsMax - p.shields)
                                 : std::min(p.shields, kMaxShields - ship.shields);
  // Shields move in tens and the division rounds down: 257 points allow 25 tens, and the odd 7
  // stay where they are. If the receiving side is over its maximum, the limit is 0.
  const int32_t most = std::max(0, most_points) / 10;
  con_.Write(Text("35m", std::string("How many tens of shields do you want to ") +
                             (to ? "transfer" : "take") + " ") +
             Text("1;33m", "[" + std::to_string(most) + "]") + Text("0;35m", " ? "));
  const int64_t tens = std::min<int64_t>(con_.ReadNumber(6).value_or(0), most);
  con_.Write("\r\n");
  if (tens <= 0) return;
  // The number of tens was capped by a 32-bit point count divided by ten, so multiplying back fits
  // in 32 bits.
  const int32_t points = static_cast<int32_t>(tens * 10);
  if (to) {
    ship.shields -= points;
    p.shields += points;
  } else {
    p.shields -= points;
    ship.shields += points;
  }
  con_.Write(Line(Text("32m", "The planet now has ") + Text("1;33m", Commas(p.shields)) +
                  Text("0;32m", " shield points.")) +
             Sgr(st_, "0m"));
}

}  // namespace qv::sim
