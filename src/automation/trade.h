#pragma once
// Trading at ports: moving to a sector with the answers to the game's move
// questions, one port dialogue, and the two-port trading cycle (/t, /T).
#include <cstdint>
#include <string>

#include "session/primitives.h"

namespace qv {

// Per-product values of the port dialogue and the planet operations.
struct PRODUCT {
  char Name[10];
  int16_t Percent;
  int16_t Population;
  int16_t OptimizePop;
  uint16_t Quantity;
};

inline PRODUCT Product[3] = {
    {"Fuel Ore", 0, 0, 0, 0}, {"Organics", 0, 0, 0, 0}, {"Equipment", 0, 0, 0, 0}};

inline int16_t NotConsumatedSector = 0;  // port where the last cycle's trade failed
inline int16_t TransWarpingOn = 0;       // this cycle moves by TransWarp
inline int16_t FuelToBuy = 0;            // Fuel Ore to buy at the next port selling it
inline int16_t TripleToBuy = 0;          // a second product to buy back
inline int16_t TripleIndex = 0;          // its product index (0 Fuel Ore .. 2 Equipment)
inline int16_t CurrTurn = 0;             // turns left, as the game last reported
inline char OldHolds[10] = "";           // longest lot-size text of the sell/steal cycle
inline char OldProduct[10] = "";         // CurrProduct at the start of the dialogue
inline int32_t PrevBoughtFor = 0;        // BoughtFor kept across a side sale

// What the last port dialogue (MakeTrade) did, told to the player after it.
struct TradeReport {
  enum Outcome : int16_t {
    kTraded,          // a lot was sold or bought
    kNoPort,          // no port in the sector
    kNoTurns,         // no turns left to dock
    kNoGoods,         // a port without a commerce report (the Federation's)
    kNothingToTrade,  // the port wants nothing aboard and has nothing to buy
    kNotSold,         // the cargo aboard was not sold
    kNotBought,       // the holds were empty and nothing was bought
    kOdd,             // the game's text was not what the dialogue expected
    kStealFailed,     // the sell/steal cycle's steal after the sale failed
    kEsc,             // the player pressed ESC
  };
  // One lot sold or bought.
  struct Lot {
    bool bought;
    char product[10];
    int32_t holds, price;
    int32_t profit;  // of a sale whose purchase price was on record
    bool profit_known;
  };
  static constexpr int kMaxLots = 4;

  Outcome outcome = kEsc;
  int16_t broken_off = 0;  // Sell or Buy: the port broke off that haggle
  char unsold[10] = "";    // the product still aboard after kNotSold
  Lot lots[kMaxLots] = {};
  int16_t lot_count = 0;
};
inline TradeReport LastTrade;

// Why the last MoveToSector failed.
enum class MoveStop : int16_t {
  kNone,
  kNoTurns,           // not enough turns to move; the game goes back to its prompt
  kInterdicted,       // "Choose your action": the game waits for the answer
  kBlindJump,         // a TransWarp jump only blind, declined
  kOtherDestination,  // the drive locked on another sector, declined
  kJumpFailed,        // the jump could not be made, or ESC in the TransWarp dialogue
};
inline MoveStop LastMoveStop = MoveStop::kNone;

inline constexpr int16_t kMovePromptCount = 10;
inline constexpr TextSlot MovePrompts[kMovePromptCount] = {
    "TransWarp drive?",   "gage the Autopilot",
    "Choose your action", "Shutting down",
    "Option? (A,",        "Stop in this",
    "Avoid this sector",  "any turns left",
    "enough turns left",  "Command"};
inline constexpr TextSlot TransWarpConfirm[3] = {"shall we engage?", "this jump blind?",
                                                 "make the jump."};
inline constexpr TextSlot PortRequest[3] = {"turn deducted,", "any turns left.",
                                            "There is no port"};
inline constexpr TextSlot ProductList[3] = {"Fuel Ore", "Organics", "Equipment"};

// True when the game's move field needs Enter after the digits of sector: it
// completes the field by itself only once no further digit could make a
// sector number of this universe (NumSectors) and the number is not below the
// version's threshold (SendEnterValue) nor shorter than three digits; a
// number with as many digits as NumSectors always fills the field.
bool GameNeedsEnter(int16_t sector);
// Types a sector number at the command prompt: the digits, then Enter when
// the game needs it.
void TypeSector(int16_t sector);
// Moves to sector answering the game's questions on the way. 1 when the
// command prompt came back (or on ESC), 0 when the move failed.
int16_t MoveToSector(int16_t sector, int16_t UseTWD);
// One port dialogue at sector (the player is there, at the command prompt):
// the commerce report, the sale, the purchase. 1 when it ended in a trade.
int16_t MakeTrade(int16_t sector);

void ResetTradeState();

// /t and /T: trades here, or the trading cycle with the port in sector. After
// every trade and at the end of the cycle it says, at the game's prompt, what
// was traded and why it stopped.
void AutoTrade(int16_t sector);
// Brings the game back to its command prompt after a dialogue, declining the
// questions still open; false on ESC.
bool FinishAtPrompt();
// LastTrade in words, one line.
std::string TradeWords(const TradeReport& report);
// The steal step that follows a sell/steal sale.
int16_t StealPhase(int16_t sector);

}  // namespace qv
