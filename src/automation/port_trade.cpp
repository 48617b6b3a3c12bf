#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "automation/haggle.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "session/game_state.h"

namespace qv {

namespace {

// The game's questions about one product end in one of these.
constexpr TextSlot kQuestionEnds[3] = {"want to sell", "you can buy", "want to buy"};
enum { kWantToSell = 1, kYouCanBuy = 2, kWantToBuy = 3 };

// The products of the sale questions, and the command prompt that follows
// when the port asks nothing more.
constexpr TextSlot kSaleQuestions[4] = {"Fuel Ore", "Organics", "Equipment", "Command"};
constexpr int16_t kSaleCommand = 4;

bool Empty(const char* product) {
  return std::strcmp(product, "empty") == 0;
}
const char* ClassOf(int16_t sector) {
  return IsSector(sector) && static_cast<size_t>(sector) < Sectors.size() ? Sectors[sector].PortType
                                                                          : "";
}
bool ClassIs(int16_t sector, const char* code) {
  return std::strcmp(ClassOf(sector), code) == 0;
}
bool Sells(int16_t sector, int product) {
  return ClassOf(sector)[product] == 'S';
}
bool Buys(int16_t sector, int product) {
  return ClassOf(sector)[product] == 'B';
}
bool SellStealCommand() {
  return Command == 's' || Command == 'S';
}

// The classes of a and b are the two codes, in either order.
bool ClassPair(int16_t a, int16_t b, const char* x, const char* y) {
  return (ClassIs(a, x) && ClassIs(b, y)) || (ClassIs(a, y) && ClassIs(b, x));
}
bool TriplePair(int16_t a, int16_t b) {
  return ClassPair(a, b, "BBS", "SSB") || ClassPair(a, b, "SBB", "BSS") ||
         ClassPair(a, b, "BSB", "SBS");
}
// The port sells more than one product: its first and last S differ.
bool SellsSeveral(int16_t sector) {
  const char* c = ClassOf(sector);
  const char* first = std::strchr(c, 'S');
  return first && first != std::strrchr(c, 'S');
}

// Copies text into a field of size bytes, cut to fit.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  size_t n = std::min(std::strlen(text), N - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

// Reads the number in the question's brackets into Holds.
bool ReadLot(int32_t* amount) {
  if (!WaitFor("[") || !GetLong(amount)) return false;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", long(*amount));
  CopyText(Holds, digits);
  return true;
}

void Decline() {
  SendString("0!");
}

using Outcome = TradeReport::Outcome;

// Ends the dialogue: the outcome for the words after it, and MakeTrade's result.
int16_t Ended(Outcome outcome, int16_t result) {
  LastTrade.outcome = outcome;
  return result;
}

void NoteLot(int16_t sign, const char* product, int32_t bought_for) {
  if (LastTrade.lot_count == TradeReport::kMaxLots) return;
  TradeReport::Lot& lot = LastTrade.lots[LastTrade.lot_count++];
  lot.bought = sign == Buy;
  CopyText(lot.product, product);
  lot.holds = NumHolds;
  lot.price = Amount;
  lot.profit_known = sign == Sell && bought_for != 0;
  lot.profit = lot.profit_known ? Amount - bought_for : 0;
}

// Set when ESC ended a haggle of this dialogue.
bool haggle_escaped = false;

// Negotiates the lot of the question just answered (the game has written "buy
// them for" or "sell them for") and notes it in LastTrade when it is sold or
// bought. The holds take the product only when a purchase completes; one that
// fails leaves them with what they carried.
void Negotiate(int16_t sector, int16_t sign, const char* product) {
  char aboard[sizeof CurrProduct], lot[sizeof CurrProduct];
  std::strcpy(aboard, CurrProduct);
  CopyText(lot, product);  // product may be CurrProduct, which the haggle changes
  const int32_t bought_for = BoughtFor;
  if (sign == Buy) std::strcpy(CurrProduct, lot);
  Barter(sector, sign);
  if (BarterDealt(sign)) {
    NoteLot(sign, lot, bought_for);
    return;
  }
  if (Segment == kReplyEsc) haggle_escaped = true;
  if (Segment > kReplyProbe) LastTrade.broken_off = sign;
  if (sign == Buy && !Empty(aboard)) {
    std::strcpy(CurrProduct, aboard);
    BoughtFor = bought_for;
  }
}

// What comes next among the port's purchase questions.
enum Next : int16_t { kEscNext = 0, kQuestion = 1, kPrompt = 2 };
constexpr TextSlot kPurchaseOrPrompt[2] = {"want to buy", "Command"};
Next NextPurchaseQuestion() {
  return static_cast<Next>(LookForMany(kPurchaseOrPrompt));
}

// Declines every purchase question until the command prompt; false on ESC.
bool DeclineRemaining() {
  for (;;) {
    switch (NextPurchaseQuestion()) {
      case kQuestion:
        Decline();
        break;
      case kPrompt:
        return true;
      default:
        return false;
    }
  }
}

enum class Row { kRead, kNoReport, kEsc };

// Step 2: one product's row of the commerce report, kept by the saving rules.
Row ReadReportRow(int16_t sector, int p) {
  int16_t percent = 0;
  int32_t quantity = 0;
  // A port without a commerce report (class 0, the StarDock) goes back to the
  // command prompt instead.
  TextSlot row_or_prompt[2] = {};
  std::strcpy(row_or_prompt[0], ProductList[p]);
  std::strcpy(row_or_prompt[1], "Command");
  switch (LookForMany(row_or_prompt)) {
    case 1:
      break;
    case 2:
      return Row::kNoReport;
    default:
      return Row::kEsc;
  }
  if (!WaitFor("ing") || !GetLong(&quantity) || !GetNumber(&percent)) return Row::kEsc;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  Product[p].Percent = percent;
  Product[p].Quantity = static_cast<uint16_t>(quantity);
  if (!IsSector(sector) || static_cast<size_t>(sector) >= Sectors.size()) return Row::kRead;
  if (PortReportOn || SaveBbsOtherOn >= 2)
    Sectors[sector].Percentage[p] = static_cast<char>('0' + percent / 10);
  if (PortReportOn || SaveBbsOtherOn >= 3) Sectora[sector].Quantities[p] = Product[p].Quantity;
  return Row::kRead;
}

// The sell/steal cycle keeps the largest lot it has seen in OldHolds; the
// lot haggled over and stolen back stays this sale's own.
void KeepLongestLot() {
  if (!SellStealCommand()) return;
  if (std::atol(Holds) > std::atol(OldHolds)) std::strcpy(OldHolds, Holds);
}

// kEsc: ESC; kOdd: the game's text was not the question's.
enum class Step { kNext, kDone, kEsc, kOdd };

// The end of a product's question: go on, or how the dialogue fails.
Step QuestionEnd() {
  switch (LookForMany(kQuestionEnds)) {
    case kWantToSell:
      return Step::kDone;
    case kWantToBuy:  // the port only sells it: nothing to sell here
      Decline();
      return Step::kNext;
    case kYouCanBuy:
      return Step::kOdd;
    default:
      return Step::kEsc;
  }
}

// Step 5.2: the question about the carried product.
Step SellCarried(int16_t sector) {
  if (Step end = QuestionEnd(); end != Step::kDone) return end;
  int32_t lot;
  if (!ReadLot(&lot)) return Step::kEsc;
  SendString("!");
  KeepLongestLot();
  if (!WaitFor("buy them for")) return Step::kEsc;
  Negotiate(sector, Sell, CurrProduct);
  return Step::kDone;
}

// Step 5.3: a second product sold as well between the ports of a triple pair.
Step SellSide(int16_t sector, int product) {
  if (Step end = QuestionEnd(); end != Step::kDone) return end;
  int32_t lot;
  if (!ReadLot(&lot)) return Step::kEsc;
  TripleToBuy = static_cast<int16_t>(lot);
  TripleIndex = static_cast<int16_t>(product);
  HopToSector = sector;
  SendString("!");
  PrevBoughtFor = BoughtFor;
  BoughtFor = 0;
  std::strcpy(OldProduct, CurrProduct);
  std::strcpy(CurrProduct, ClassOf(sector)[0] == 'B' ? "Fuel Ore" : "Organics");
  bool priced = WaitFor("buy them for");
  if (priced) Negotiate(sector, Sell, CurrProduct);
  std::strcpy(CurrProduct, OldProduct);
  BoughtFor = PrevBoughtFor;
  return priced ? Step::kNext : Step::kEsc;
}

// Step 5: sells the cargo. kDone when the questions about it are over (sold or
// not); kEsc or kOdd when the dialogue must end with 0.
Step SellCargo(int16_t sector, int16_t other) {
  for (;;) {
    int16_t m = LookForMany(kSaleQuestions);
    if (m == 0) return Step::kEsc;
    if (m == kSaleCommand) return Step::kDone;  // the port asked nothing about the cargo
    const int product = m - 1;
    Step step;
    if (std::strcmp(ProductList[product], CurrProduct) == 0)
      step = SellCarried(sector);
    else if (FuelToBuy == 0 && TriplePair(sector, other))
      step = SellSide(sector, product);
    else
      Decline(), step = Step::kNext;
    if (step != Step::kNext) return step;
  }
}

// Types amount at the next purchase question and buys it.
Next BuyAmount(int16_t sector, int16_t amount) {
  if (Next n = NextPurchaseQuestion(); n != kQuestion) return n;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d!", amount);
  CopyText(Holds, digits);
  Holds[std::strlen(Holds) - 1] = '\0';  // without the Enter
  SendString(digits);
  if (!WaitFor("sell them for")) return kEscNext;
  Negotiate(sector, Buy, CurrProduct);
  return kQuestion;
}

// Declines the next purchase question.
Next SkipPurchase() {
  Next n = NextPurchaseQuestion();
  if (n == kQuestion) Decline();
  return n;
}

// Step 8: a planned purchase, or the questions to skip. kQuestion when the
// dialogue goes on; kPrompt when the port asked nothing more; kEscNext on ESC.
Next ChoosePurchase(int16_t sector) {
  if (TripleToBuy != 0 && Sells(sector, TripleIndex)) {
    Next n = BuyAmount(sector, TripleToBuy);
    TripleToBuy = 0;
    HopToSector = 0;
    return n;
  }
  if (FuelToBuy != 0 && Sells(sector, 0)) {
    Next n = BuyAmount(sector, FuelToBuy);
    FuelToBuy = 0;
    return n;
  }
  if (ClassPair(InputSector, CurrSector, "SSB", "BSS")) {
    // Skip Organics so that Equipment is bought.
    return ClassIs(sector, "BSS") ? SkipPurchase() : kQuestion;
  }
  if (std::islower(static_cast<unsigned char>(Command))) {
    // Skip the cheaper products: the most expensive one the port sells is bought.
    if (ClassIs(sector, "SSS"))
      if (Next n = SkipPurchase(); n != kQuestion) return n;
    if (SellsSeveral(sector)) return SkipPurchase();
  }
  return kQuestion;
}

// Step 10.3: the sell/steal cycle declines the purchase and steals instead.
int16_t HandToSteal(int16_t sector, int16_t other, int sold) {
  Decline();
  if (!DeclineRemaining()) return 0;
  if (sold >= 0 && Buys(other, sold)) std::strcpy(CurrProduct, OldProduct);
  return StealPhase(sector);
}

// Index of a product name, or -1.
int ProductIndex(const char* name) {
  for (int p = 0; p < 3; ++p)
    if (std::strcmp(ProductList[p], name) == 0) return p;
  return -1;
}

}  // namespace

int16_t MakeTrade(int16_t sector) {
  LastTrade = TradeReport{};
  haggle_escaped = false;
  // 1. The port and the turn it costs.
  std::strcpy(OldProduct, CurrProduct);
  SendString("P T");
  switch (LookForMany(PortRequest)) {
    case 1:  // "turn deducted,"
      break;
    case 2:  // "any turns left."
      return Ended(Outcome::kNoTurns, 0);
    case 3:  // "There is no port"
      return Ended(Outcome::kNoPort, 0);
    default:
      return Ended(Outcome::kEsc, 0);
  }
  if (!GetNumber(&CurrTurn)) return Ended(Outcome::kEsc, 0);

  // 2. The commerce report; 3. nothing to trade.
  for (int p = 0; p < 3; ++p) {
    switch (ReadReportRow(sector, p)) {
      case Row::kRead:
        break;
      case Row::kNoReport:
        return Ended(Outcome::kNoGoods, 0);
      case Row::kEsc:
        return Ended(Outcome::kEsc, 0);
    }
  }
  static constexpr TextSlot kTradeOrStatus[2] = {"you can buy", "empty cargo holds."};
  switch (LookForMany(kTradeOrStatus)) {
    case 1:
      return Ended(Outcome::kNothingToTrade, 0);
    case 2:
      break;
    default:
      return Ended(Outcome::kEsc, 0);
  }

  // 4, 5. Sell the cargo.
  const int16_t other = sector == CurrSector ? InputSector : CurrSector;
  const int sold_product = ProductIndex(CurrProduct);
  bool sold = false;
  if (!Empty(CurrProduct)) {
    switch (SellCargo(sector, other)) {
      case Step::kEsc:
        return Ended(Outcome::kEsc, 0);
      case Step::kOdd:
        return Ended(Outcome::kOdd, 0);
      default:
        break;
    }
    // 6. The sale did not complete.
    if (!Empty(CurrProduct)) {
      CopyText(LastTrade.unsold, CurrProduct);
      return Ended(haggle_escaped ? Outcome::kEsc : Outcome::kNotSold, SuccessOn);
    }
    sold = true;
  }
  // A sale that left nothing to buy is still a trade.
  const int16_t sale_only = sold ? 1 : 0;
  // What the dialogue came to once nothing more is offered.
  auto offered_nothing_more = [&] {
    const int16_t result = SuccessOn ? SuccessOn : sale_only;
    return Ended(LastTrade.lot_count > 0 ? Outcome::kTraded : Outcome::kNotBought, result);
  };

  // 7. A port that sells nothing.
  if (ClassIs(sector, "BBB"))
    return Ended(LastTrade.lot_count > 0 ? Outcome::kTraded : Outcome::kNotBought, 1);
  // 8. What to buy.
  switch (ChoosePurchase(sector)) {
    case kEscNext:
      return Ended(Outcome::kEsc, 0);
    case kPrompt:
      return offered_nothing_more();
    case kQuestion:
      break;
  }
  // 9. The partner would buy nothing back.
  if (other != sector && ClassIs(other, "SSS")) {
    if (!DeclineRemaining()) return Ended(Outcome::kEsc, 0);
    return Ended(LastTrade.lot_count > 0 ? Outcome::kTraded : Outcome::kNotBought, 1);
  }
  // 10. Buy the first product offered.
  static constexpr TextSlot kHoldsOrPrompt[2] = {"How many holds of", "Command"};
  for (;;) {
    switch (LookForMany(kHoldsOrPrompt)) {
      case 1:
        break;
      case 2:
        return offered_nothing_more();  // 11. nothing more to buy
      default:
        return Ended(Outcome::kEsc, 0);
    }
    char word[MaxInputLine];
    if (!GetString(word)) return Ended(Outcome::kEsc, 0);
    // The holds take the product only once it is bought.
    char asked[sizeof CurrProduct];
    CopyText(asked, word[0] == 'F' ? "Fuel Ore" : word);
    if (LookFor("want to sell", "want to buy")) {
      Decline();
      continue;
    }
    if (SellStealCommand()) {
      std::strcpy(CurrProduct, asked);
      const int16_t stolen = HandToSteal(sector, other, sold_product);
      if (stolen) return Ended(Outcome::kTraded, stolen);
      return Ended(LastSteal.stop == StealStop::kEsc ? Outcome::kEsc : Outcome::kStealFailed, 0);
    }
    int32_t lot;
    if (!ReadLot(&lot)) return Ended(Outcome::kEsc, 0);
    SendString("!");
    if (!WaitFor("sell them for")) return Ended(Outcome::kEsc, 0);
    Negotiate(sector, Buy, asked);
    if (haggle_escaped) return Ended(Outcome::kEsc, SuccessOn);
    return Ended(LastTrade.lot_count > 0 ? Outcome::kTraded : Outcome::kNotBought, SuccessOn);
  }
}

void ResetTradeState() {
  static const PRODUCT kStart[3] = {
      {"Fuel Ore", 0, 0, 0, 0}, {"Organics", 0, 0, 0, 0}, {"Equipment", 0, 0, 0, 0}};
  std::memcpy(Product, kStart, sizeof Product);
  NotConsumatedSector = TransWarpingOn = FuelToBuy = TripleToBuy = TripleIndex = 0;
  CurrTurn = 0;
  OldHolds[0] = OldProduct[0] = '\0';
  PrevBoughtFor = 0;
  LastTrade = TradeReport{};
  LastMoveStop = MoveStop::kNone;
}

}  // namespace qv
