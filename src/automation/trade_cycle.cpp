#include <cctype>
#include <cstdio>
#include <string>

#include "automation/haggle.h"
#include "automation/steal_dialogue.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/sector_summary.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/screen_output.h"
#include "sound/bugle.h"

namespace qv {

namespace {

using Outcome = TradeReport::Outcome;

constexpr char kTradeColor[] = "0;1;36m";
constexpr char kFailColor[] = "0;1;31m";
constexpr char kCycleColor[] = "0;1;33m";

bool HasFighters(int16_t sector) {
  return IsSector(sector) && static_cast<size_t>(sector) < Sectors.size() &&
         Sectors[sector].Fighters != 0;
}

// The one-second window in which ESC stops the cycle.
bool EscWindow() {
  AnsiPrint("1;37m");
  ConPrintf("\n\nPress ESC now to stop %s cycle.\n\n",
            Command == 't' || Command == 'T' ? "trading" : "sell/steal");
  Con().Flush();  // seen during the pause, not after it
  Delay(1000);
  AnsiPrint("0m");
  if (!Con().KeyPressed()) return false;
  int scan;
  return ReadKeyFull(&scan) == key::kEsc;
}

// Words of the program's own, from the start of a line; a text too long for
// one line is broken after its semicolons.
void Say(const char* color, const std::string& text) {
  constexpr size_t kWidth = kScreenCols - 1;
  if (Con().WhereX() != 1) ConWrite("\n");
  AnsiPrint(color);
  size_t from = 0;
  while (text.size() - from > kWidth) {
    size_t cut = text.rfind("; ", from + kWidth - 1);
    if (cut == std::string::npos || cut < from) break;
    ConWrite(std::string_view(text).substr(from, cut + 1 - from));
    ConWrite("\n");
    from = cut + 2;
  }
  ConWrite(std::string_view(text).substr(from));
  ConWrite("\n");
  AnsiPrint("0m");
}

// After ESC the game may still be writing: shows what it writes until it has
// been quiet for a moment, waiting for an answer.
void LetTheGameFinish() {
  constexpr int kQuietMs = 300;
  constexpr int kMostPauses = 10;
  for (int pause = 0; pause < kMostPauses; ++pause) {
    Delay(kQuietMs);
    bool wrote = false;
    char c;
    while (AsyncReceive(&c) || Async_RingHasEntries(Port)) wrote = true;
    if (!wrote || LineClosed()) return;
  }
}

// The last trade in words, once the game waits at its prompt. False when ESC
// cut the wait short.
bool SayTrade() {
  const bool at_prompt = LastTrade.outcome != Outcome::kEsc && FinishAtPrompt();
  if (!at_prompt) LetTheGameFinish();
  Say(LastTrade.lot_count > 0 ? kTradeColor : kFailColor, TradeWords(LastTrade));
  return at_prompt;
}

// What a cycle did: the trades that moved a lot, the lots and the profit of
// the sales whose purchase was on record.
struct CycleTally {
  int trades = 0, lots = 0;
  long profit = 0;
  void Add(const TradeReport& r) {
    trades += r.lot_count > 0;
    lots += r.lot_count;
    for (int i = 0; i < r.lot_count; ++i) profit += r.lots[i].profit;
  }
};

const char* MoveWords(MoveStop stop) {
  switch (stop) {
    case MoveStop::kNoTurns:
      return "not enough turns to move";
    case MoveStop::kInterdicted:
      return "stopped on the way";
    case MoveStop::kBlindJump:
      return "the TransWarp jump would be blind";
    case MoveStop::kOtherDestination:
      return "the TransWarp drive locked on another sector";
    case MoveStop::kJumpFailed:
      return "the TransWarp jump failed";
    default:
      return "ESC";
  }
}

void SayCycle(const CycleTally& t, const std::string& why) {
  char text[160];
  std::snprintf(text, sizeof text, "%s cycle: %d trade%s, %d lot%s, profit %ld; stopped: %s.",
                Command == 's' || Command == 'S' ? "Sell/steal" : "Trading", t.trades,
                t.trades == 1 ? "" : "s", t.lots, t.lots == 1 ? "" : "s", t.profit, why.c_str());
  Say(kCycleColor, text);
}

// After a failed move the game waits at the question that stopped it, or goes
// back to its prompt.
void FinishFailedMove() {
  if (LastMoveStop == MoveStop::kNoTurns || LastMoveStop == MoveStop::kBlindJump) FinishAtPrompt();
}

}  // namespace

bool FinishAtPrompt() {
  // The command prompt's end as the game writes it, "... (?=Help)? : ".
  static constexpr TextSlot kLeftOpen[3] = {"want to buy", "want to sell", "(?=Help)? :"};
  for (;;) {
    switch (LookForMany(kLeftOpen)) {
      case 1:  // "want to buy"
      case 2:  // "want to sell"
        SendString("0!");
        break;
      case 3:  // "(?=Help)? :"
        return true;
      default:
        return false;
    }
  }
}

std::string TradeWords(const TradeReport& r) {
  std::string words;
  char part[96];
  for (int i = 0; i < r.lot_count; ++i) {
    const TradeReport::Lot& lot = r.lots[i];
    std::snprintf(part, sizeof part, "%s %ld %s for %ld", lot.bought ? "bought" : "sold",
                  long(lot.holds), lot.product, long(lot.price));
    if (!words.empty()) words += "; ";
    words += part;
    if (lot.profit_known) {
      std::snprintf(part, sizeof part, ", profit %ld", long(lot.profit));
      words += part;
    }
  }
  const char* tail = "";
  switch (r.outcome) {
    case Outcome::kTraded:
      if (r.broken_off == Buy) tail = "the port broke off the purchase";
      if (r.broken_off == Sell) tail = "the port broke off a sale";
      break;
    case Outcome::kNoPort:
      tail = "no port in this sector";
      break;
    case Outcome::kNoTurns:
      tail = "no turns left";
      break;
    case Outcome::kNoGoods:
      tail = "this port trades no goods";
      break;
    case Outcome::kNothingToTrade:
      tail = "nothing to trade here, the docking cost a turn";
      break;
    case Outcome::kNotSold:
      std::snprintf(
          part, sizeof part, "%s%s still aboard",
          r.broken_off == Sell ? "the port broke off the sale, the " : "the port did not buy the ",
          r.unsold);
      tail = part;
      break;
    case Outcome::kNotBought:
      tail = r.broken_off == Buy ? "the port broke off the purchase, nothing traded"
                                 : "nothing traded";
      break;
    case Outcome::kOdd:
      tail = "the port's questions were not as expected, trading stopped";
      break;
    case Outcome::kEsc:
      tail = "stopped by ESC";
      break;
    case Outcome::kStealFailed:
      std::snprintf(part, sizeof part, "the steal failed: %s", StealWords(LastSteal.stop));
      tail = part;
      break;
  }
  if (words.empty() && !*tail) tail = "nothing traded";
  if (*tail) {
    if (!words.empty()) words += "; ";
    words += tail;
  }
  if (!words.empty()) words[0] = static_cast<char>(std::toupper(words[0]));
  return words + ".";
}

void AutoTrade(int16_t sector) {
  // A single trade at the current port, without the trade memory.
  if (sector == CurrSector) {
    if (NotConsumatedSector != CurrSector) FuelToBuy = TripleToBuy = 0;
    OptimizeOn = 0;
    MakeTrade(sector);
    SayTrade();
    PrintSector(CurrSector);
    return;
  }

  int16_t target = sector;
  NotConsumatedSector = 0;
  TransWarpingOn = TransWarpOn && HasFighters(CurrSector) && HasFighters(sector) ? 1 : 0;
  OptimizeOn = ProbeOn;
  if (HopToSector != target && HopToSector != CurrSector) FuelToBuy = TripleToBuy = 0;

  CycleTally tally;
  std::string why;
  for (;;) {
    const int16_t from = target == CurrSector ? sector : CurrSector;
    LastMoveStop = MoveStop::kNone;
    if (!MoveToSector(target, TransWarpingOn)) {
      FinishFailedMove();
      why = std::string("the move to sector ") + std::to_string(target) + " failed, " +
            MoveWords(LastMoveStop);
      target = from;  // the ship stayed where it traded last
      break;
    }
    SuccessOn = 0;
    const int16_t traded = MakeTrade(target);
    tally.Add(LastTrade);
    const bool at_prompt = SayTrade();
    if (!traded) {
      Bugle();
      NotConsumatedSector = target;
      AnsiPrint("0;1;31m");
      ConPrintf("\n\nTransaction not consumated.  /%c command halted.\n\n", Command);
      why = LastTrade.outcome == Outcome::kEsc
                ? "ESC"
                : "the trade at sector " + std::to_string(target) + " failed";
      break;
    }
    if (!at_prompt) {  // ESC while the game finished the trade
      why = "ESC";
      break;
    }
    if (CurrTurn <= HaltTurn) {
      AnsiPrint("0;1;35m");
      ConWrite("\nHalt turn treshold reached. \n");
      Bugle();
      why = "turn limit, " + std::to_string(CurrTurn) + " left";
      break;
    }
    if (EscWindow()) {
      why = "ESC";
      break;
    }
    target = target == CurrSector ? sector : CurrSector;
  }
  SayCycle(tally, why);
  CurrSector = target;
}

}  // namespace qv
