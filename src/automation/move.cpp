#include <cstdio>
#include <cstring>

#include "automation/trade.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"

namespace qv {

namespace {

bool TradeCommand() {
  return Command == 't' || Command == 'T';
}

// The TransWarp question when the drive may be used. Returns -1 to go on
// matching, otherwise the move's result.
int16_t AnswerTransWarp(int16_t sector) {
  int16_t destination = 0, hops = 0;
  SendString("Y");
  if (!WaitFor("Sector") || !GetNumber(&destination) || !WaitFor("is") || !GetNumber(&hops))
    return -1;
  Segment = LookForMany(TransWarpConfirm);
  if (destination != sector) {
    // Declined, the game is back at its command prompt: the move did not happen.
    SendString("N");
    WaitFor("?=Help)");
    LastMoveStop = MoveStop::kOtherDestination;
    return 0;
  }
  switch (Segment) {
    case 1:  // "shall we engage?"
      FuelToBuy = static_cast<int16_t>(FuelToBuy + 3 * hops);
      HopToSector = sector;
      SendString("Y");
      Async_Send(Port, ' ');
      return -1;
    case 2:  // "this jump blind?"
      SendString("N");
      LastMoveStop = MoveStop::kBlindJump;
      return 0;
    default:  // "make the jump." or ESC
      ConWrite("\n");
      Command = 0;
      LastMoveStop = MoveStop::kJumpFailed;
      return 0;
  }
}

int16_t Interdicted() {
  LastMoveStop = MoveStop::kInterdicted;
  return 0;
}

}  // namespace

bool GameNeedsEnter(int16_t sector) {
  char digits[8], most[8];
  const int length = std::snprintf(digits, sizeof digits, "%d", sector);
  // As many digits as the largest sector: the field is full.
  if (length >= std::snprintf(most, sizeof most, "%d", NumSectors)) return false;
  // Another digit could still make a sector number.
  if (int32_t{sector} * 10 <= NumSectors) return true;
  return sector < SendEnterValue || length < 3;
}

void TypeSector(int16_t sector) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", sector);
  SendString(digits);
  if (GameNeedsEnter(sector)) SendString("!");
}

int16_t MoveToSector(int16_t sector, int16_t UseTWD) {
  LastMoveStop = MoveStop::kNone;
  TypeSector(sector);
  for (;;) {
    Segment = LookForMany(MovePrompts);
    switch (Segment) {
      case 0:   // ESC
      case 10:  // "Command"
        WaitFor("?=Help)");
        return 1;
      case 1:  // "TransWarp drive?"
        if (!UseTWD) {
          SendString("!");
        } else if (int16_t r = AnswerTransWarp(sector); r >= 0) {
          return r;
        }
        break;
      case 2:  // "gage the Autopilot"
        SendString("E");
        break;
      case 3:  // "Choose your action"
        if (TradeCommand()) return Interdicted();
        SendString("S");
        std::strcpy(CurrProduct, "empty");
        WaitFor("?=Help)");
        TypeSector(sector);
        break;
      case 4:  // "Shutting down"
        while (LookFor("Choose your action", "?=Help)")) {
          if (TradeCommand()) return Interdicted();
          SendString("S");
          std::strcpy(CurrProduct, "empty");
        }
        TypeSector(sector);
        break;
      case 5:  // "Option? (A,"
        SendString("A10!");
        break;
      case 6:  // "Stop in this"
        SendString("N");
        break;
      case 7:  // "Avoid this sector"
        SendString("!");
        break;
      default:  // "any turns left", "enough turns left"
        LastMoveStop = MoveStop::kNoTurns;
        return 0;
    }
  }
}

}  // namespace qv
