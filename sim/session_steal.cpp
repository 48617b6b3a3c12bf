// Robbing and stealing at the port: the port menu's R, the rob/steal
// question, and the steal and robbery dialogues with their busts.
#include <algorithm>
#include <cctype>

#include "sim/screens.h"
#include "sim/session.h"
#include "sim/steal.h"

namespace qv::sim {

// Charges the turn for a port visit and plays out the crimes a trader can commit there. RobMenu()
// takes the turn first, turns away a trader already busted in this sector, then calls
// StealProduct() or RobCredits(). Both settle the amount, test for a bust, and only then take the
// loot or apply the penalty. PortTurn() also raises the ship's ported count, which feeds the bust
// test, so it must run before either crime.
bool Session::PortTurn() {
  Player& pl = game_.player();
  if (pl.turns <= 0) {
    con_.Write(Line(Text("1;31m", "You don't have any turns left.")) + Sgr(st_, "0m"));
    return false;
  }
  --pl.turns;
  ++game_.ship().ported;
  con_.Write(
      Line(Text("1;33m", "One turn deducted, ") + std::to_string(pl.turns) + " turns left.") +
      Sgr(st_, "0m"));
  return true;
}

// The turn is gone before the question is put, so backing out with Q or Enter still costs it.
void Session::RobMenu() {
  if (!PortTurn()) return;
  con_.Write("\r\n" + Text("32m", PortHere().name + "'s security is light tonight. "));
  Pause();
  for (;;) {
    con_.Write(Text("35m", "Do you want to ") + Text("1;33m", "(R)") +
               Text("0;35m", "ob credits or ") + Text("1;33m", "(S)") +
               Text("0;35m", "teal product? (") + Text("1;33m", "?=Help") + Text("0;35m", ") ? "));
    int k = 0;
    while (k != 'R' && k != 'S' && k != 'Q' && k != '?' && k != kEnter)
      k = std::toupper(con_.Key());
    con_.Write(Line(k == kEnter ? "" : std::string(1, static_cast<char>(k))) + Sgr(st_, "0m"));
    if (k == '?') {
      con_.Write(Line(Text("1;36m", "R  rob the port's credits   S  steal product   Q  leave")) +
                 Sgr(st_, "0m"));
      continue;
    }
    // Enter and Q leave here; "?" has already gone back to the question.
    if (k != 'R' && k != 'S') return;
    // Looked up only after R or S is chosen, so a known trader can still leave unharmed. The
    // attempt itself is enough for a bust, with 1 passed as the penalty instead of a figure based
    // on the loot.
    if (BustedAt(game_.state(), game_.player().sector)) {
      // The guards know this trader already.
      Bust(game_.state(), game_.player().sector, 1);
      con_.Write(Line(Text("1;31m", "Busted! The guards recognize you and grab you.")) +
                 Sgr(st_, "0m"));
      return;
    }
    if (k == 'S') {
      StealProduct();
    } else {
      RobCredits();
    }
    // One attempt per visit: success, bust or a change of mind inside the dialogue ends the menu.
    return;
  }
}

void Session::StealProduct() {
  GameState& s = game_.state();
  const int sector = s.player.sector;
  con_.Write(Text("35m", "Which product do you want to steal ") + Text("1;33m", "(1-3)") +
             Text("0;35m", "? "));
  int k = 0;
  while ((k < '1' || k > '3') && k != 'Q' && k != kEnter) k = std::toupper(con_.Key());
  con_.Write(Line(k == kEnter ? "" : std::string(1, static_cast<char>(k))) + Sgr(st_, "0m"));
  if (k == 'Q' || k == kEnter) return;
  // Keys 1 to 3 become product indexes 0 to 2.
  const int product = k - '1';
  // Limited by both the ship and the dock: 40 empty holds and 25 units on the dock allow 25.
  const int32_t most = std::min<int32_t>(s.ship.Empty(), OnDock(PortHere(), product));
  // When both are lacking, the message names the full ship rather than the empty dock.
  if (most <= 0) {
    con_.Write(
        Line(Text("1;31m", s.ship.Empty() <= 0 ? "You don't have any empty cargo holds."
                                               : "There is nothing of that here to steal.")) +
        Sgr(st_, "0m"));
    return;
  }
  int64_t holds = 0;
  for (;;) {
    con_.Write(Text("35m", "How many holds do you want to steal ") +
               Text("1;33m", "[" + std::to_string(most) + "]") + Text("0;35m", "? "));
    // No number means the most possible, unlike in RobCredits(), where it means leaving.
    holds = con_.ReadNumber(9).value_or(most);
    con_.Write(Sgr(st_, "0m") + "\r\n");
    if (holds <= 0) return;
    if (holds <= most) break;
    con_.Write(Line(Text("1;31m", "You can't steal that many.")));
  }
  const int32_t n = static_cast<int32_t>(holds);
  // The size of the theft and the ported count both go into the test, and the count has moved on
  // since the last port turn.
  if (StealBusted(s, n, opt_.bust_odds, static_cast<uint64_t>(s.ship.ported))) {
    // The penalty depends on the holds attempted. Returning below keeps TakeProduct() from
    // running, so a busted trader gains nothing.
    Bust(s, sector, StealBustHolds(n));
    con_.Write(Line(Text("1;31m", "Busted! The guards grab you.")) +
               Line(Text("0;31m", "They take your cargo, some of your holds and your good name.")) +
               Sgr(st_, "0m"));
    game_.AddLog("Busted stealing at sector " + std::to_string(sector) + ".");
    return;
  }
  TakeProduct(s, sector, product, n);
  con_.Write(Line(Text("1;32m", "Success! You got away with " + std::to_string(n) + " holds of " +
                                    ProductName(product) + ".")) +
             Sgr(st_, "0m"));
}

void Session::RobCredits() {
  GameState& s = game_.state();
  const int sector = s.player.sector;
  const int32_t credits = PortCredits(s, sector);
  // The player sees the figure from ShownCredits(), while the check below uses the port's real
  // credits.
  con_.Write(Line(Text("32m", "The port has in excess of ") +
                  Text("1;33m", Commas(ShownCredits(credits))) + Text("0;32m", " credits.")));
  con_.Write(Text("35m", "How many credits do you want to rob? "));
  const int64_t want = con_.ReadNumber(9).value_or(0);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (want <= 0) return;
  const int32_t n = static_cast<int32_t>(want);
  // Asking for too much ends the attempt without a bust, but the turn stays spent.
  if (n > credits) {
    con_.Write(
        Line(Text("1;31m", "There aren't that many credits here.  Come back some other day.")) +
        Sgr(st_, "0m"));
    return;
  }
  if (RobBusted(s, n, opt_.bust_odds, static_cast<uint64_t>(s.ship.ported))) {
    Bust(s, sector, RobBustHolds(n));
    con_.Write(Line(Text("1;31m", "Busted! The guards grab you.")) + Sgr(st_, "0m"));
    game_.AddLog("Busted robbing at sector " + std::to_string(sector) + ".");
    return;
  }
  // Reached only when the bust test has passed; n is between 1 and the port's credits here.
  TakeCredits(s, sector, n);
  con_.Write(Line(Text("1;32m", "Success! You got away with " + Commas(n) + " credits.")) +
             Text("35m", "Do you want to stay here? ") + Text("1;33m", "(Y/N)") +
             Text("0;35m", " "));
  const bool stay = con_.ReadYesNo(true);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  (void)stay;  // the trader stays in the sector either way
}

}  // namespace qv::sim
