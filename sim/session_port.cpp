// Docking at a port: the port menu, the commerce report, the sell and buy
// questions and the haggling over each lot.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/rng.h"
#include "sim/screens.h"
#include "sim/session.h"
#include "sim/steal.h"

namespace qv::sim {

namespace {

// Takes a trader from the port menu through docking to settled deals. Port() turns one key into an
// action; Trade() spends a turn through Dock(), then walks the products twice, once per side. For
// each, TradeProduct() works out the largest possible lot, AskHolds() fixes its size and
// Negotiate() haggles and moves the goods and credits. A port without goods leads to Shop()
// instead. The steps share the live player, ship and port records, so each limit reflects the
// deals closed before it. Sides are named from the port's point of view: kPortBuys means the
// trader sells.
bool PortBuys(Side side) {
  return side == Side::kPortBuys;
}

}  // namespace

// Returns a reference into the universe, so Dock() and Negotiate() change the real port through
// it. The lookup follows the player's current sector.
qv::sim::Port& Session::PortHere() {
  return game_.state().universe.at(game_.player().sector).port;
}

void Session::Port() {
  const qv::sim::Port& port = PortHere();
  if (!port.exists()) {
    con_.Write(Line(Text("1;31m", "There is no port in this sector!")) + Sgr(st_, "0m"));
    return;
  }
  std::string menu = "\r\n" + Line(Text("1;33m", "<A>") + Text("0;32m", " Attack this Port"));
  if (port.port_class == 9) {
    menu += Line(Text("1;33m", "<S>") + Text("0;32m", " Land on the StarDock"));
  }
  // Worked out once, so the R key is honoured below exactly when the menu offered it.
  const bool rob = port.trades_goods() && game_.player().alignment <= kRobAlignment;
  if (rob) menu += Line(Text("1;33m", "<R>") + Text("0;32m", " Rob this Port"));
  menu += Line(Text("1;33m", "<T>") + Text("0;32m", " Trade at this Port")) +
          Line(Text("1;33m", "<Q>") + Text("0;32m", " Quit, nevermind")) + "\r\n" +
          Text("35m", "Enter your choice ") + Text("1;33m", "[T]") + Text("0;35m", " ? ");
  con_.Write(menu);
  int k = std::toupper(con_.Key());
  con_.Write(Sgr(st_, "0m") + "\r\n");
  // Enter counts as T, the default shown in brackets. Q and unlisted keys match none of the tests
  // and simply return.
  if (k == 'T' || k == kEnter) Trade();
  if (k == 'S' && port.port_class == 9) StarDock();
  if (k == 'R' && rob) RobMenu();
}

void Session::Trade() {
  if (!Dock()) return;
  qv::sim::Port& port = PortHere();
  // The turn is already spent here, so a visit to a port that sells ship equipment costs one as
  // well.
  if (!port.trades_goods()) {
    SpecialPortReport();
    Shop();
    return;
  }
  const Ship& ship = game_.ship();
  con_.Write(CommerceTable(port, ship.cargo, st_) + "\r\n");
  bool can_sell = false, can_buy = false;
  for (int k = 0; k < kProducts; ++k) {
    // quantity is what the port still wants of a product it buys, or still has of one it sells; at
    // zero there is no deal on either side. Credits are left to TradeProduct().
    can_sell |= port.Buys(k) && ship.cargo[k] > 0 && port.quantity[k] > 0;
    can_buy |= port.Sells(k) && ship.Empty() > 0 && port.quantity[k] > 0;
  }
  // No return is needed: with both flags false each limit in TradeProduct() comes out at zero or
  // less, so the loops below ask nothing.
  if (!can_sell && !can_buy) {
    con_.Write(Line(Text("1;32m",
                         "You don't have anything they want, and they don't have "
                         "anything you can buy.")));
  }
  con_.Write("\r\n" + StatusLine());
  // Everything the port buys first, then everything it sells, in product order.
  for (Side side : {Side::kPortBuys, Side::kPortSells}) {
    for (int k = 0; k < kProducts; ++k) {
      // Selling comes first so that the credits earned and the holds emptied count when the second
      // pass works out what can be bought.
      if (PortBuys(side) ? port.Buys(k) : port.Sells(k)) TradeProduct(k, side);
    }
  }
}

// Returns false when the trader has no turn left; the caller must then stop, as PortTurn() has
// already told the player why.
bool Session::Dock() {
  qv::sim::Port& port = PortHere();
  Player& pl = game_.player();
  con_.Write(Heading(st_, "<Port>") + "\r\n" + Line(Text("32m", "Docking...")));
  // The turn is taken before the port is touched, so a refused docking neither uses up the
  // discovery bonus nor gives experience.
  if (!PortTurn()) return false;
  con_.Write("\r\n");
  con_.Write(Line(Text("32m", "Commerce report for ") + Text("1;36m", port.name) +
                  Text("0;32m", ": ") + GameDateTime(game_.clock().Now())) +
             "\r\n" + Line(Text("1;35m", "-=-=-        Docking Log        -=-=-")) +
             Line(Text("0;32m", "No current ship docking log on file.")));
  if (!port.docked_before) {
    // Set along with the award, so each port pays its discovery bonus once.
    port.docked_before = true;
    // A port far out in the universe is a find worth more.
    bool far = game_.Course(1, pl.sector).size() > 10;
    // The course is counted in sectors including the start, so 11 entries, ten moves from sector
    // 1, earn 50 points and 10 entries earn 1.
    int points = far ? 50 : 1;
    // The title is taken before and after the award; comparing the two texts is how a promotion is
    // noticed.
    std::string before = RankTitle(pl.experience, pl.alignment);
    game_.AddExperience(points);
    con_.Write(Line(Text("32m", std::string("For finding this ") + (far ? "neglected" : "unused") +
                                    " port you receive " + std::to_string(points) +
                                    " experience point(s).")));
    std::string after = RankTitle(pl.experience, pl.alignment);
    if (after != before) {
      con_.Write(Line(Text("1;33m", "You have been promoted to " + after + "!")));
    }
  }
  con_.Write("\r\n");
  return true;
}

// Reads the live figures, so after a deal it must be called once the credits and cargo have been
// changed.
std::string Session::StatusLine() {
  return Line(Text("0;32m", "You have ") + Text("1;36m", Commas(game_.player().credits)) +
              Text("0;32m", " credits and ") + Text("1;36m", std::to_string(game_.ship().Empty())) +
              Text("0;32m", " empty cargo holds.")) +
         Sgr(st_, "0m");
}

void Session::TradeProduct(int k, Side side) {
  const qv::sim::Port& port = PortHere();
  const Ship& ship = game_.ship();
  int32_t limit;
  if (PortBuys(side)) {
    // With 30 holds aboard and a port wanting 20, the limit is 20.
    limit = std::min(ship.cargo[k], port.quantity[k]);
  } else {
    // The price is in thousandths of a credit. The floor of 1 keeps the division below from
    // dividing by zero.
    int64_t unit_milli = std::max<int64_t>(1, UnitPriceMilli(port, k, side));
    // With 10,000 credits and a unit price of 25,500 thousandths this gives 10,000,000 / 25,500 =
    // 392 units. The product needs 64 bits, since 32 would overflow above 2,147,483 credits.
    int64_t affordable = int64_t{game_.player().credits} * 1000 / unit_milli;
    limit = static_cast<int32_t>(std::min<int64_t>({ship.Empty(), port.quantity[k], affordable}));
  }
  // A product that can't be traded is passed over without a word.
  if (limit <= 0) return;
  con_.Write("\r\n" +
             Line(Text("32m", PortBuys(side) ? "We are buying up to " : "We are selling up to ") +
                  Text("1;33m", std::to_string(port.quantity[k])) + Text("0;32m", ".  You have ") +
                  Text("1;33m", std::to_string(ship.cargo[k])) + Text("0;32m", " in your holds.")));
  int32_t holds = AskHolds(k, side, limit);
  if (holds > 0) Negotiate(k, side, holds);
}

// Asks until the answer is usable and returns 1 to limit, or 0 when the trader passes on this
// product.
int32_t Session::AskHolds(int k, Side side, int32_t limit) {
  const qv::sim::Port& port = PortHere();
  const Ship& ship = game_.ship();
  const std::string product = ProductName(k);
  for (;;) {
    con_.Write(
        Text("35m", "How many holds of " + product +
                        (PortBuys(side) ? " do you want to sell " : " do you want to buy ")) +
        Text("1;33m", "[" + std::to_string(limit) + "]") + Text("0;35m", "? "));
    std::optional<int64_t> n = con_.ReadNumber(9);
    con_.Write(Sgr(st_, "0m") + "\r\n");
    // An answer without a number takes the limit shown in brackets.
    int64_t want = n.value_or(limit);
    std::string error;
    if (want <= 0) return 0;
    if (PortBuys(side) && want > ship.cargo[k]) {
      error = "You don't have that many holds of " + product + ".";
    } else if (want > port.quantity[k]) {
      error = std::string(PortBuys(side) ? "We are only buying " : "We are only selling ") +
              std::to_string(port.quantity[k]) + " units.";
    } else if (!PortBuys(side) && want > ship.Empty()) {
      error = "Your ship can't hold that many.";
    } else if (!PortBuys(side) && want > limit) {
      // Stock and empty holds have been checked by now, so for a purchase exceeding limit can only
      // mean too few credits. That is why this test must come last.
      error = "You can't afford that many.";
    }
    // The cast loses nothing, because want is at most the port's quantity here.
    if (error.empty()) return static_cast<int32_t>(want);
    con_.Write(Line(Text("1;31m", error)));
  }
}

void Session::Negotiate(int k, Side side, int32_t holds) {
  qv::sim::Port& port = PortHere();
  Player& pl = game_.player();
  Ship& ship = game_.ship();
  const char* them_for = PortBuys(side) ? "We'll buy them for " : "We'll sell them for ";
  // The haggling is over the price of the whole lot, not of one unit.
  int32_t first = LotPrice(port, k, side, holds);
  const uint64_t seed = game_.universe().seed;
  // The trade count is raised before the first offer, so a lot the trader withdraws from also uses
  // one up. It is mixed with the seed, sector and product, which gives the next haggle over the
  // same product a different input.
  Haggle haggle(side, k, first, PortMcic(seed, pl.sector, k, side),
                Mix(seed, pl.sector, k, ++port.trades));
  con_.Write(
      Line(Text("32m", "Agreed, ") + Text("1;33m", std::to_string(holds)) +
           Text("0;32m", " units.")) +
      "\r\n" +
      Line(Text("32m", them_for) + Text("1;33m", Commas(first)) + Text("0;32m", " credits.")));
  for (;;) {
    con_.Write(Text("35m", "Your offer ") + Text("1;33m", "[" + Commas(haggle.price()) + "]") +
               Text("0;35m", " ? "));
    std::optional<int64_t> n = con_.ReadNumber(9);
    con_.Write(Sgr(st_, "0m") + "\r\n");
    // An answer without a number offers the price currently shown in brackets, which is read
    // afresh on each round.
    int64_t offer = n.value_or(haggle.price());
    if (offer <= 0) return;  // 0 withdraws from the lot
    // Checked before Offer(), so an offer the trader can't pay never reaches the haggle and costs
    // no round.
    if (!PortBuys(side) && offer > pl.credits) {
      con_.Write(Line(Text("1;31m", "You don't have that many credits!")));
      continue;
    }
    int32_t amount = static_cast<int32_t>(offer);
    if (ship.psychic_probe) {
      // Asked before Offer(), so the estimate is made against the state the offer meets. The value
      // is in hundredths of a percent: 9805 prints as 98.05%, with %02d keeping the zero.
      int32_t pct = haggle.ProbePercent(amount);
      char buf[96];
      std::snprintf(buf, sizeof buf, "<P-Probe estimates your offer was %d.%02d%% of best price>",
                    pct / 100, pct % 100);
      con_.Write(Line(Text("1;34m", buf)) + Sgr(st_, "0m"));
    }
    HaggleReply r = haggle.Offer(amount);
    switch (r.kind) {
      case HaggleReply::kCounter:
        con_.Write("\r\n" + Line(Text("32m", them_for) + Text("1;33m", Commas(r.price)) +
                                 Text("0;32m", " credits.")));
        // This break leaves the switch, not the loop, so the trader is asked again; the final
        // offer below works the same way.
        break;
      case HaggleReply::kFinal:
        con_.Write("\r\n" + Line(Text("32m", "Our final offer is ") +
                                 Text("1;33m", Commas(r.price)) + Text("0;32m", " credits.")));
        break;
      case HaggleReply::kReject:
        con_.Write(Line(Text("1;31m", r.phrase)) + Sgr(st_, "0m"));
        // Nothing has been moved yet, so a rejected lot leaves credits, cargo and stock as they
        // were.
        return;
      case HaggleReply::kAccept:
        if (PortBuys(side)) {
          // The deal settles at the price in the reply, not at the amount typed.
          pl.credits += r.price;
          ship.cargo[k] -= holds;
        } else {
          pl.credits -= r.price;
          ship.cargo[k] += holds;
        }
        // Falls on both sides: a purchase by the port uses up its demand, a sale its stock.
        port.quantity[k] -= holds;
        con_.Write(Line(Text("1;32m", r.phrase)) + "\r\n" + StatusLine());
        return;
    }
  }
}

// The report, the purchase limit and the charge share these two prices, so changing one here keeps
// them in step.
constexpr int32_t kFighterPrice = 225;
constexpr int32_t kShieldPrice = 120;

// Prices the next hold for a ship that has this many: 20 holds give 200 + 160 = 360, and the one
// after costs 368.
int64_t Session::HoldPrice(int holds) const {
  return 200 + int64_t{holds} * 8;
}

void Session::SpecialPortReport() {
  char a[16], b[16], c[16];
  std::snprintf(a, sizeof a, "%7lld", static_cast<long long>(HoldPrice(game_.ship().holds)));
  std::snprintf(b, sizeof b, "%7d", kFighterPrice);
  std::snprintf(c, sizeof c, "%7d", kShieldPrice);
  con_.Write(Line(Text("32m", "You can buy:")) +
             Line(Text("1;33m", "A  ") + Text("0;32m", "Cargo holds     :") + Text("1;36m", a) +
                  Text("0;32m", " credits / next hold")) +
             Line(Text("1;33m", "B  ") + Text("0;32m", "Fighters        :") + Text("1;36m", b) +
                  Text("0;32m", " credits per fighter")) +
             Line(Text("1;33m", "C  ") + Text("0;32m", "Shield Points   :") + Text("1;36m", c) +
                  Text("0;32m", " credits per point")) +
             Sgr(st_, "0m"));
}

// Sells until the player leaves. It takes no turn itself; that is up to the caller.
void Session::Shop() {
  Ship& ship = game_.ship();
  Player& pl = game_.player();
  for (;;) {
    con_.Write("\r\n" + Text("35m", "Which item do you wish to buy? ") +
               Text("1;33m", "(A,B,C,Q,?)") + Text("0;35m", " "));
    int k = 0;
    while (k != 'A' && k != 'B' && k != 'C' && k != 'Q' && k != '?') {
      k = std::toupper(con_.Key());
      if (LeaveKey(k)) k = 'Q';  // L leaves in 1.03
    }
    con_.Write(Line(std::string(1, static_cast<char>(k))) + Sgr(st_, "0m"));
    if (k == 'Q') return;
    if (k == '?') {
      SpecialPortReport();
      continue;
    }
    // The most the ship can take and the player can pay for.
    int32_t most = 0;
    if (k == 'A') {
      int64_t credits = pl.credits;
      // Buys on paper with a copy of the credits, as each hold costs more than the last. From 20
      // holds and 1,000 credits: 360 leaves 640, 368 leaves 272, and 376 is too much, so most is
      // 2.
      for (int h = ship.holds; h < kMaxHolds && credits >= HoldPrice(h); ++h) {
        credits -= HoldPrice(h);
        ++most;
      }
    } else {
      int32_t room = k == 'B' ? kMaxFighters - ship.fighters : kMaxShields - ship.shields;
      int32_t price = k == 'B' ? kFighterPrice : kShieldPrice;
      // The smaller of free room and purse: 1,000 credits pay for 8 shield points at 120. The
      // outer max turns negative room into 0.
      most = std::max(0, std::min(room, pl.credits / price));
    }
    const char* what = k == 'A' ? "Cargo Holds" : k == 'B' ? "Fighters" : "shield points";
    con_.Write(Text("35m", std::string("How many ") + what + " do you want to buy ") +
               Text("1;33m", "(Max " + std::to_string(most) + ")") + Text("0;35m", " [0]? "));
    int64_t n = con_.ReadNumber(9).value_or(0);
    con_.Write(Sgr(st_, "0m") + "\r\n");
    if (n <= 0) continue;
    // This bound also keeps the multiplications below within the player's credits.
    if (n > most) {
      con_.Write(Line(Text("1;31m", "You can't buy that many.")) + Sgr(st_, "0m"));
      continue;
    }
    int32_t count = static_cast<int32_t>(n);
    if (k == 'A') {
      // The post-increment prices each hold at the count before it is added, matching the limit
      // loop above: 2 holds from 20 cost 360 + 368 = 728.
      for (int i = 0; i < count; ++i) pl.credits -= static_cast<int32_t>(HoldPrice(ship.holds++));
    } else if (k == 'B') {
      pl.credits -= count * kFighterPrice;
      ship.fighters += count;
    } else {
      pl.credits -= count * kShieldPrice;
      ship.shields += count;
    }
    con_.Write(Line(Text("32m", "You have ") + Text("1;36m", Commas(pl.credits)) +
                    Text("0;32m", " credits left.")) +
               Sgr(st_, "0m"));
  }
}

}  // namespace qv::sim
