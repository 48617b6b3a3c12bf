// The deployed-fighter list ("G") and fighter deployment ("F").
#include <cctype>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

// Rows come in the order in which the fighters map is walked. The sums are 64 bits wide because
// many 32-bit counts together can exceed one of them.
void Session::DeployedList() {
  con_.Write(DeployedHeading(st_));
  const auto& all = game_.state().fighters;
  if (all.empty()) {
    con_.Write(NoFightersLine(st_) + "\r\n");
    return;
  }
  int64_t total = 0, tolls = 0;
  int row = 0;
  for (const auto& [sector, d] : all) {
    // The pause comes before a row, never after the last. With 20 rows to a page it falls before
    // rows 21 and 41. page_lines is a divisor here and must not be 0.
    if (row > 0 && row % opt_.page_lines == 0) Pause();
    ++row;
    DeployedRow r{sector, d.count, d.corp, d.mode, d.tolls};
    con_.Write(DeployedRowLine(r, st_));
    total += d.count;
    tolls += d.tolls;
  }
  con_.Write(DeployedTotalLine(total, tolls, st_) + "\r\n");
}

// The number asked for is the total to be left in the sector, not the number to add. Entering less
// than is already there takes fighters back aboard, and 0 takes them all.
void Session::DeployFighters() {
  con_.Write(Heading(st_, "<Drop/Take Fighters>") + "\r\n");
  if (!game_.CanDeployHere()) {
    con_.Write(Line(Text("1;31m", "The Federation does not allow fighters to be deployed here.")) +
               Sgr(st_, "0m"));
    return;
  }
  if (game_.EnemiesHere() != nullptr) {
    con_.Write(Line(Text("1;31m", "There are fighters here that are not under your control.")) +
               Sgr(st_, "0m"));
    return;
  }
  int32_t here = game_.FightersHere();
  int32_t aboard = game_.ship().fighters;
  con_.Write(Line(Text("32m", "You have ") + Text("1;33m", Commas(aboard)) +
                  Text("0;32m", " fighters in close support and ") + Text("1;33m", Commas(here)) +
                  Text("0;32m", " fighters in this sector.")) +
             "\r\n");
  con_.Write(Text("35m", "How many fighters do you want defending this sector? ") +
             Sgr(st_, "1;33m"));
  // Nine digits keep the answer at 999,999,999 or less, so the narrowing cast below cannot lose
  // anything.
  std::optional<int64_t> n = con_.ReadNumber(9);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!n) return;
  // The sum is made in 64 bits so it cannot overflow. With 200 here and 300 aboard, 500 is
  // accepted and 501 refused.
  if (*n > int64_t{here} + aboard) {
    con_.Write(Line(Text("1;31m", "You don't have that many fighters available.")) +
               Sgr(st_, "0m"));
    return;
  }
  int32_t count = static_cast<int32_t>(*n);
  bool corp = false;
  FighterMode mode = FighterMode::kDefensive;
  // With nobody left in the sector, owner and mode do not matter, so both questions are skipped
  // and the defaults are passed on.
  if (count > 0) {
    if (game_.player().corp != 0) {
      con_.Write(Text("35m", "Should these be ") + Text("1;33m", "(C)") +
                 Text("0;35m", "orporate fighters or ") + Text("1;33m", "(P)") +
                 Text("0;35m", "ersonal fighters? "));
      int k = 0;
      while (k != 'C' && k != 'P') {
        k = std::toupper(con_.Key());
        // Enter picks personal fighters; other keys are ignored until one of the two letters
        // comes.
        if (k == kEnter) k = 'P';
      }
      corp = k == 'C';
      con_.Write(Line(std::string(1, static_cast<char>(k))));
    }
    con_.Write(Text("35m", "Should they be ") + Text("1;33m", "(D)") + Text("0;35m", "efensive, ") +
               Text("1;33m", "(O)") + Text("0;35m", "ffensive or Charge a ") +
               Text("1;33m", "(T)") + Text("0;35m", "oll ? "));
    int k = 0;
    while (k != 'D' && k != 'O' && k != 'T') {
      k = std::toupper(con_.Key());
      if (k == kEnter) k = 'D';
    }
    mode = k == 'O'   ? FighterMode::kOffensive
           : k == 'T' ? FighterMode::kToll
                      : FighterMode::kDefensive;
    con_.Write(Line(std::string(1, static_cast<char>(k))));
  }
  // The closing message reads the ship's fighters afterwards, so it shows the count that results
  // from this call.
  game_.DeployFighters(count, corp, mode);
  con_.Write("\r\n" +
             Line(Text("32m", "Done. You have ") + Text("1;33m", Commas(game_.ship().fighters)) +
                  Text("0;32m", " fighter(s) in close support.")) +
             Sgr(st_, "0m"));
}

}  // namespace qv::sim
