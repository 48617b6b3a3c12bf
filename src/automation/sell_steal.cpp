// The sell/steal cycle: sell the cargo to the port, steal the same lot back,
// and again, until a bust, the turn limit, a failure or ESC.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "automation/haggle.h"
#include "automation/steal.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "session/game_state.h"
#include "sound/bugle.h"

namespace qv {

namespace {

// The command prompt by its whole end, so that nothing of it is left to come.
constexpr TextSlot kAfterSale[3] = {"want to buy", "Autopilot", "(?=Help)? :"};
constexpr TextSlot kHoldsOrPrompt[2] = {"How many holds", "Command"};
constexpr TextSlot kQuestionPart[6] = {"Fuel Ore",     "Organics",    "Equipment",
                                       "want to sell", "want to buy", "Command"};
constexpr int16_t kPartPrompt = 6;
constexpr TextSlot kSellOrBuy[2] = {"want to sell", "want to buy"};

// A sale the port breaks off is offered again, each time for a turn; this
// many times at most in one cycle.
constexpr int kMostSaleAttempts = 3;

bool Empty(const char* product) {
  return std::strcmp(product, "empty") == 0;
}

// A count as the digits of a 10-byte field (GetLong reads nine at most).
void CountText(char (&field)[10], int32_t n) {
  std::snprintf(field, sizeof field, "%d", static_cast<int>(std::clamp(n, 0, 999999999)));
}

// The lot of a sale, as the game wrote it, into Holds.
bool ReadSaleLot() {
  int32_t lot = 0;
  if (!WaitFor("[") || !GetLong(&lot)) return false;
  CountText(Holds, lot);
  return true;
}

// The result of one sale of the cargo.
enum class Sale { kSold, kNotSold, kStopped };

// Step 2.2: waits for the question about the carried product, declining the
// others. True at its "want to sell"; false with LastSteal set otherwise.
bool FindSaleQuestion() {
  for (;;) {
    switch (LookForMany(kHoldsOrPrompt)) {
      case 1:
        break;
      case 2:
        return StealEnded(StealStop::kNotOffered);
      default:
        return StealEnded(StealStop::kEsc);
    }
    // The product, or the question's end when the word is none of the three.
    const int16_t part = LookForMany(kQuestionPart);
    if (part == 0) return StealEnded(StealStop::kEsc);
    if (part == kPartPrompt) return StealEnded(StealStop::kNotOffered);
    bool carried = false;
    int16_t side = static_cast<int16_t>(part - 3);
    if (part <= 3) {
      carried = std::strcmp(ProductList[part - 1], CurrProduct) == 0;
      side = LookForMany(kSellOrBuy);
      if (side == 0) return StealEnded(StealStop::kEsc);
    }
    if (carried && side == 1) return true;
    SendString("0!");
  }
}

Sale Stopped(StealStop stop) {
  StealEnded(stop);
  return Sale::kStopped;
}

// Step 2.4: declines the purchase questions after the sale, answers the
// autopilot, until the command prompt; false on ESC.
bool FinishSale() {
  for (;;) {
    switch (LookForMany(kAfterSale)) {
      case 1:
        SendString("0!");
        break;
      case 2:
        SendString("Y");
        return AwaitPrompt();
      case 3:
        return true;
      default:
        return false;
    }
  }
}

// Steps 2.1 to 2.5: one attempt at selling the cargo.
Sale SellOnce(int16_t sector) {
  if (!RequestPort("P T") || !FindSaleQuestion()) return Sale::kStopped;
  if (!ReadSaleLot()) return Stopped(StealStop::kEsc);
  SendString("!");
  if (!WaitFor("buy them for")) return Stopped(StealStop::kEsc);
  Barter(sector, Sell);
  if (Segment == kReplyEsc) return Stopped(StealStop::kEsc);
  const bool sold = BarterDealt(Sell);
  if (sold) std::strcpy(CurrProduct, "empty");
  if (!FinishSale()) return Stopped(StealStop::kEsc);
  Delay(750);
  return sold ? Sale::kSold : Sale::kNotSold;
}

// The product key of the steal question.
const char* ProductKey(const char* product) {
  if (product[0] == 'F') return "1";
  if (product[0] == 'O') return "2";
  return "3";
}

// Step 3: answers the amount question (the game has written "How many") with
// the lot sold where the game offers another; the amount taken, or -1 on ESC.
int32_t AnswerAmount() {
  int32_t offered = 0;
  if (!WaitFor("[") || !GetLong(&offered)) return -1;
  CountText(HoldsAvail, offered);
  const int32_t wanted = std::atol(Holds);
  int32_t taken = offered;
  if (Holds[0] != '\0' && wanted != offered) {
    SendString(Holds);
    taken = wanted;
  }
  SendString("!");
  return taken;
}

// The next of wanted, a bust and the command prompt: true on wanted; a bust
// marks the port; the prompt means nothing is to be stolen.
bool Next(int16_t sector, const char* wanted) {
  TextSlot list[3] = {"", "Busted", "Command"};
  std::snprintf(list[0], sizeof list[0], "%s", wanted);
  switch (LookForMany(list)) {
    case 1:
      return true;
    case 2:
      return Bust(sector);
    case 3:
      return StealEnded(StealStop::kNothingToSteal);
    default:
      return StealEnded(StealStop::kEsc);
  }
}

// Steps 1 to 5 of the steal; 1 when stolen.
int16_t Steal(int16_t sector) {
  // 1. Dock and choose to steal.
  if (!RequestPort("P R")) return 0;
  BoughtFor = 0;
  if (!ChooseRobMenu("S")) return 0;
  // 2. The product, or a bust at once.
  if (!Next(sector, "Which product")) return 0;
  SendString(ProductKey(CurrProduct));
  // 3. The amount.
  if (!Next(sector, "How many")) return 0;
  const int32_t taken = AnswerAmount();
  if (taken < 0) return StealEnded(StealStop::kEsc);
  // 4, 5. Away with it, or busted.
  if (!Next(sector, "Success")) return 0;
  LastStolen = taken;
  LastSteal.stop = StealStop::kNone;
  return 1;
}

}  // namespace

int16_t StealPhase(int16_t sector) {
  // The lot was sold before the steal: a steal that fails leaves the holds empty.
  const int16_t stolen = Steal(sector);
  if (!stolen) std::strcpy(CurrProduct, "empty");
  return stolen;
}

int16_t MakeSteal(int16_t sector) {
  // 1.
  BoughtFor = 0;
  Holds[0] = '\0';
  std::strcpy(OldProduct, CurrProduct);
  LastSteal = StealReport{};
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  // 2. The sale, again while the port breaks it off.
  for (int attempt = 0; !Empty(CurrProduct); ++attempt) {
    if (attempt == kMostSaleAttempts) return StealEnded(StealStop::kNotSold);
    if (SellOnce(sector) == Sale::kStopped) return 0;
  }
  LastSteal.sold = true;
  // 3. Steal the product back.
  std::strcpy(CurrProduct, OldProduct);
  return StealPhase(sector);
}

void AutoSteal(int16_t sector) {
  // 1, 2.
  if (!MayStealOrRob()) return;
  if (RefusedBusted(CurrSector) || (sector != CurrSector && RefusedBusted(sector))) return;
  if (Empty(CurrProduct)) {
    ConWrite("\n\nProduct required in holds for this command.\n");
    return;
  }
  // 3, 4.
  std::strcpy(OldHolds, "!");
  if (sector != CurrSector) {
    AutoTrade(sector);
    return;
  }
  // 5.
  OptimizeOn = ProbeOn;
  int cycles = 0;
  long stolen = 0;
  std::string why;
  for (;;) {
    if (!MakeSteal(sector)) {
      ++cycles;
      AnsiPrint("0;1;31m");
      ConPrintf("\n\nStealing not successful.  Automatic stealing halted.  Cycles: %d\n\n", cycles);
      AnsiPrint("0m");
      why = StealWords(LastSteal.stop);
      // The last sale broken off ended at the prompt already.
      if (LastSteal.stop != StealStop::kEsc && LastSteal.stop != StealStop::kNotSold) AwaitPrompt();
      break;
    }
    stolen += LastStolen;
    if (!AwaitPrompt()) {
      why = StealWords(StealStop::kEsc);
      break;
    }
    if (CurrTurn <= HaltTurn) {
      AnsiPrint("0;1;35m");
      ConWrite("\nHalt turn treshold reached. \n");
      why = "turn limit, " + std::to_string(CurrTurn) + " left";
      break;
    }
    ++cycles;
    char text[80];
    std::snprintf(text, sizeof text, "\n\nPress ESC now to halt stealing.  Cycles: %d \n", cycles);
    if (EscWindow("0;1;37m", text, 1000)) {
      why = "ESC";
      break;
    }
  }
  Bugle();
  char text[160];
  std::snprintf(text, sizeof text, "Sell/steal: %d cycle%s, %ld holds stolen; stopped: %s.", cycles,
                cycles == 1 ? "" : "s", stolen, why.c_str());
  SayAtPrompt(text);
}

}  // namespace qv
