// /B: product bought at a port for the home planet, the planet's product sold
// there on the way; /H: product stolen there for it.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/haggle.h"
#include "automation/planet_cycle.h"
#include "automation/planet_ops.h"
#include "automation/steal.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "sound/bugle.h"

namespace qv {

namespace {

using namespace planet;

int16_t buy_port = 0;  // the port of the running /B, for the choice's check

bool Heist() {
  return Command == 'H';
}

bool PortSellsDigit(int digit) {
  return digit == 0 || Sells(buy_port, digit - 1);
}

// Step 2 and 3: the product to buy or heist (1 to 3), 0 to sell only; -1 on ESC.
int ChooseProduct(int16_t port) {
  AnsiPrint("0;1;35m");
  ConPrintf("\n\nWhich product do you want to %s? \n", Heist() ? "heist" : "buy");
  if (!Heist()) ConWrite("  0 - None, selling only\n");
  for (int p = 0; p < 3; ++p)
    if (Sells(port, p)) ConPrintf("  %d - %s\n", p + 1, ProductList[p]);
  ConWrite("\n");
  buy_port = port;
  const int choice = Heist() ? ChooseDigit(1, 3) : ChooseDigit(0, 3, PortSellsDigit);
  AnsiPrint("0m");
  ConWrite("\n\n");
  return choice;
}

// Reads the lot in the question's brackets into Holds and takes it.
bool AcceptLot(int32_t* lot) {
  if (!WaitFor("[") || !GetLong(lot)) return false;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", long(*lot));
  std::snprintf(Holds, sizeof Holds, "%.9s", digits);
  SendString("!");
  return true;
}

// What the port dialogue did.
struct Dealt {
  bool ok = false;     // the dialogue came back to the command prompt
  int32_t bought = 0;  // holds of the chosen product
  int sold = 0;        // the product sold, 1 to 3, or 0
};

// Step 4.2: the port's questions. A product that is not offered, and a sector
// without a port, end at the prompt.
Dealt Trade(int16_t port, int choice) {
  Dealt d;
  SendString("P T");
  static constexpr TextSlot kDocked[4] = {"How many holds", "There is no port", "any turns left.",
                                          "Command"};
  switch (LookForMany(kDocked)) {
    case 1:
      break;
    case 4:  // the port asks nothing
      d.ok = WaitFor("?=Help)") != 0;
      return d;
    default:  // no port, no turns, ESC
      return d;
  }
  static constexpr TextSlot kProductOrPrompt[4] = {"Fuel Ore", "Organics", "Equipment", "Command"};
  static constexpr TextSlot kSellOrBuy[2] = {"want to sell", "want to buy"};
  for (bool open = true; open;) {
    const int16_t m = LookForMany(kProductOrPrompt);
    if (m == 0) return d;
    if (m == 4) {  // nothing more asked
      d.ok = WaitFor("?=Help)") != 0;
      return d;
    }
    const int p = m - 1;
    const int16_t question = LookForMany(kSellOrBuy);
    int32_t lot = 0;
    if (question == 0) return d;
    if (question == 2 && p == choice - 1) {  // the chosen product
      if (!AcceptLot(&lot) || !WaitFor("sell them for")) return d;
      std::strcpy(CurrProduct, ProductList[p]);
      Barter(port, Buy);
      if (BarterDealt(Buy)) d.bought = lot;
      open = false;
    } else if (question == 1 && !(p == 0 && TransWarpingOn)) {
      if (!AcceptLot(&lot) || !WaitFor("buy them for")) return d;
      std::strcpy(CurrProduct, ProductList[p]);
      Barter(port, Sell);
      d.sold = p + 1;
      open = choice != 0;
    } else {
      SendString("0!");
    }
  }
  static constexpr TextSlot kBuyOrPrompt[2] = {"want to buy", "?=Help)"};
  for (;;) {
    switch (LookForMany(kBuyOrPrompt)) {
      case 1:
        SendString("0!");
        break;
      case 2:
        d.ok = true;
        return d;
      default:
        return d;
    }
  }
}

std::string Words(int choice, const char* why) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%s: %d cycle%s, %ld holds of %s left on the planet; stopped: %s.",
                Heist() ? "Heisting" : "Buying/selling", LastPlanetTally.cycles,
                LastPlanetTally.cycles == 1 ? "" : "s", long(LastPlanetTally.product),
                choice > 0 ? ProductList[choice - 1] : "product", why);
  return text;
}

// Step 4.3: the chosen product stolen with the steal dialogue, taking the
// amount the port offers. The holds stolen, or -1 (LastSteal says why; a bust
// has marked the port).
int32_t HeistAt(int16_t port, int choice) {
  std::strcpy(CurrProduct, ProductList[choice - 1]);
  Holds[0] = '\0';
  if (!StealPhase(port)) {
    if (LastSteal.stop != StealStop::kEsc) AwaitPrompt();
    return -1;
  }
  return AwaitPrompt() ? LastStolen : -1;
}

}  // namespace

void BuyHeist(int16_t sector) {
  LastPlanetTally = {};
  const int16_t home = CurrSector;
  int16_t at = home;  // where the ship is
  // 1.
  FuelToBuy = 0;
  TransWarpingOn = TransWarpOn && HasFighters(home) && HasFighters(sector) ? 1 : 0;
  if (Heist() && (!MayStealOrRob() || RefusedBusted(sector))) return;
  if (HaltCycle > 0 && !OnAPlanet()) return;
  // 2, 3.
  const int choice = ChooseProduct(sector);
  if (choice < 0) return;
  int sell_product = 0;

  // 4.
  const char* why = "halt cycle reached";
  int16_t& cycles = LastPlanetTally.cycles;
  while (cycles < HaltCycle) {
    if (!LeavePlanet() || !MoveTo(sector, TransWarpingOn, &at)) {
      why = "the move to the port failed";
      break;
    }
    if (Heist()) {
      if (HeistAt(sector, choice) < 0) {
        why = StealWords(LastSteal.stop);
        // Busted or out of turns: no halt report.
        if (LastSteal.stop == StealStop::kBusted || LastSteal.stop == StealStop::kNoTurns) {
          CurrSector = at;
          Bugle();
          Summary(Words(choice, Why(why)));
          return;
        }
        break;
      }
    } else {
      const Dealt d = Trade(sector, choice);
      if (d.sold != 0) sell_product = d.sold;
      if (!d.ok) {
        why = "the port dialogue did not end at the prompt";
        break;
      }
    }
    const int16_t fuel = FuelToBuy;
    if (!MoveTo(home, TransWarpingOn, &at)) {
      why = "the move back failed";
      break;
    }
    if (choice == 1) FuelToBuy = fuel;
    if (!LandOnPlanet()) {
      why = "the landing failed";
      break;
    }
    // 5. The product bought onto the planet.
    if (choice != 0) {
      long left;
      if (choice == 1 && TransWarpingOn) {
        SendString("T!L1");
        int32_t offered = 0;
        if (!WaitFor("How many holds") || !WaitFor("[") || !GetLong(&offered)) offered = -1;
        left = offered - FuelToBuy;
        TypeNumber(left < 0 ? 0 : left);
        SendString("!");
        FuelToBuy = 0;
        if (offered < 0 || !PlanetPrompt()) left = kFailed;
      } else {
        left = Transfer("T!L", choice, "leave", "?=help) [D]");
      }
      std::strcpy(CurrProduct, "empty");
      if (left == kFailed) {
        why = "the planet did not take the product";
        break;
      }
      if (left > 0) LastPlanetTally.product += left;
    }
    // 6. The Fuel Ore of the next jump.
    if (TransWarpingOn && FuelToBuy != 0) {
      SendString("T!T1");
      TypeNumber(FuelToBuy);
      SendString("!");
      FuelToBuy = 0;
      if (!PlanetPrompt()) {
        why = "the Fuel Ore was not taken";
        break;
      }
    }
    // 7. The product sold is taken from the planet again for the next sale.
    if (sell_product != 0) {
      const long taken = Transfer("T!T", sell_product, "take", "?=help) [D]");
      if (taken == kFailed) {
        why = "the product to sell was not taken";
        break;
      }
      if (taken > 0) std::strcpy(CurrProduct, ProductList[sell_product - 1]);
    }
    ++cycles;
    if (StopAfterCycle(Heist() ? "heisting product" : "buying/selling product", cycles)) {
      why = "ESC";
      break;
    }
  }
  EndCycles(cycles,
            Heist() ? "Halt cycle reached.  Heisting product halted."
                    : "Halt cycle reached.  Buying/Selling product halted.",
            at, Words(choice, Why(why)));
}

}  // namespace qv
