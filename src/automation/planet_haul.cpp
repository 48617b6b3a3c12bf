// /h: colonists, product or shields hauled from another planet to the home
// planet; /L: the population above its level taken off the planet.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/planet_cycle.h"
#include "automation/planet_ops.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"

namespace qv {

namespace {

using namespace planet;

// The values are the digits of the haul menu, because Hauling casts the key choice straight to
// this type.
enum Cargo { kColonists = 1, kProduct = 2, kShields = 3 };

void SendQuit() {
  const char quit[2] = {QuitChar, '\0'};
  SendString(quit);
}

// Step 3.2: lands on the other planet. A game that lands at once (the only
// planet of its sector) needs no number.
bool LandOnOther(int16_t planet) {
  SendString("L");
  static constexpr TextSlot kList[3] = {"which planet", "?=help) [D]", "isn't a planet"};
  switch (LookForMany(kList)) {
    case 1:
      break;
    case 2:
      return true;
    default:
      return false;
  }
  // The number is sent only after the game has asked for it; a game that landed at once would take
  // the digits as planet commands.
  TypeNumber(planet);
  SendString("!");
  return PlanetPrompt();
}

// Shields in tens through the citadel's generator, "GF" from the planet or
// "GT" to it; false when the planet prompt did not come back.
bool CitadelShields(const char* keys, long tens) {
  // Goes from the planet prompt into the citadel, makes one transfer and quits back to the planet
  // prompt, so that the caller can go on with planet keys. A planet that shows its own prompt
  // again instead of the citadel's gives false.
  SendString("C");
  Async_Send(Port, ' ');
  static constexpr TextSlot kCitadel[2] = {"Citadel command", "?=help) [D]"};
  if (LookForMany(kCitadel) != 1) return false;
  SendString(keys);
  static constexpr TextSlot kTransfer[2] = {"Citadel command", "Transfer "};
  switch (LookForMany(kTransfer)) {
    case 1:  // the first keys were lost
      SendString(keys);
      break;
    case 2:
      break;
    default:
      return false;
  }
  if (!WaitFor("How many")) return false;
  // The game is given tens, not points; Move converts the figure for the tally.
  TypeNumber(tens);
  SendString("!");
  if (!CitadelPrompt()) return false;
  // Sent only after the citadel prompt is back, so that the quit key is not read as part of the
  // amount.
  SendQuit();
  return PlanetPrompt();
}

// Takes (verb "take") or leaves the cargo; the amount, or kFailed.
long Move(Cargo cargo, int area, long tens, bool take) {
  // Colonists and product report the amount the game offered, or kNoQuestion passed through from
  // Transfer. Shields report the amount asked for, so 12 tens give 120 points; area is ignored for
  // them, as tens is for the others.
  const char* verb = take ? "take" : "leave";
  switch (cargo) {
    case kColonists:
      return Transfer(take ? "S!T" : "S!L", area, verb, "?=help) [D]");
    case kProduct:
      return Transfer(take ? "T!T" : "T!L", area, verb, "?=help) [D]");
    case kShields:
      return CitadelShields(take ? "GF" : "GT", tens) ? tens * 10 : kFailed;
  }
  return kFailed;
}

// For shields area is 0 and must not be used as an index, which is why that case is handled
// without Product.
std::string Words(Cargo cargo, int area, const char* why) {
  char what[64];
  if (cargo == kShields)
    std::snprintf(what, sizeof what, "%ld shield points", long(LastPlanetTally.shields));
  else if (cargo == kColonists)
    std::snprintf(what, sizeof what, "%ld colonist groups (%s)", long(LastPlanetTally.colonists),
                  Product[area - 1].Name);
  else
    std::snprintf(what, sizeof what, "%ld holds of %s", long(LastPlanetTally.product),
                  Product[area - 1].Name);
  char text[160];
  std::snprintf(text, sizeof text, "Hauling: %d cycle%s, %s left on the home planet; stopped: %s.",
                LastPlanetTally.cycles, LastPlanetTally.cycles == 1 ? "" : "s", what, why);
  return text;
}

}  // namespace

// Each cycle takes cargo on the other planet and leaves it on the home planet. The choices are
// asked once, before the ship moves, and hold for all cycles. A failed step breaks out with its
// reason, and EndCycles sets CurrSector from at, the last sector a move reached.
void Hauling(int16_t dest_planet) {
  LastPlanetTally = {};
  const int16_t home = CurrSector;
  int16_t at = home;  // where the ship is
  const int16_t there = DestSector;
  const bool fly = there != dest_planet;
  // 1.
  FuelToBuy = 0;
  // Both ends need fighters, since the ship jumps in both directions.
  TransWarpingOn = TransWarpOn && HasFighters(home) && HasFighters(there) ? 1 : 0;
  if (HaltCycle > 0 && !OnAPlanet()) return;
  // 2. What to haul.
  AnsiPrint("0;1;36m");
  ConWrite("\n\nWhat do you want to haul? \n  1 - Colonists\n  2 - Product\n  3 - Shields\n\n");
  const int choice = ChooseDigit(1, 3);
  if (choice < 0) {
    AnsiPrint("0m");
    return;
  }
  const Cargo cargo = static_cast<Cargo>(choice);
  int area = 0;
  long tens = 0;
  if (cargo != kShields) {
    area = ChooseArea("0;1;35m", "From which production area?");
    if (area < 0) {
      AnsiPrint("0m");
      return;
    }
  } else {
    AnsiPrint("0;1;35m");
    ConWrite("\n\nHow many tens of shields per cycle? \n");
    if (!GetInputLine(5)) {
      AnsiPrint("0m");
      return;
    }
    tens = qv::atoi(InputLine);
    // Zero passes and leads to cycles that move no shields.
    if (tens < 0) {
      AnsiPrint("0m");
      return;
    }
  }
  AnsiPrint("0m");
  ConWrite("\n\n");

  // 3.
  const char* why = "halt cycle reached";
  int16_t& cycles = LastPlanetTally.cycles;
  while (cycles < HaltCycle) {
    if (!LeavePlanet() || (fly && !MoveTo(there, TransWarpingOn, &at))) {
      why = "the move to the other planet failed";
      break;
    }
    if (!LandOnOther(dest_planet)) {
      why = "the landing on the other planet failed";
      break;
    }
    // Only kFailed stops here; kNoQuestion lets the cycle go on to the home planet with nothing
    // new aboard.
    if (Move(cargo, area, tens, true) == kFailed) {
      why = "nothing was taken";
      break;
    }
    if (cargo == kColonists) std::strcpy(CurrProduct, "Colonists");
    if (cargo == kProduct) std::strcpy(CurrProduct, ProductList[area - 1]);
    SendQuit();
    // The command prompt must be seen before the move types its sector number, or the digits could
    // reach the planet's menu.
    if (!WaitFor("(?=Help)") || (fly && !MoveTo(home, TransWarpingOn, &at))) {
      why = "the move back failed";
      break;
    }
    if (!LandOnPlanet()) {
      why = "the landing failed";
      break;
    }
    const long left = Move(cargo, area, tens, false);
    // Reset before the result is checked, so the holds are also shown as empty when the cycle
    // breaks off here.
    std::strcpy(CurrProduct, "empty");
    if (left == kFailed) {
      why = "the home planet did not take it";
      break;
    }
    // kNoQuestion is negative and must not reduce the totals.
    if (left > 0) {
      if (cargo == kColonists) LastPlanetTally.colonists += left;
      if (cargo == kProduct) LastPlanetTally.product += left;
      if (cargo == kShields) LastPlanetTally.shields += left;
    }
    // FuelToBuy now holds the sum of both jumps: 5 hops out and 5 back make 30 holds. It is taken
    // after the cargo has left the holds and cleared for the next cycle's count.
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
    ++cycles;
    if (StopAfterCycle("hauling", cycles)) {
      why = "ESC";
      break;
    }
  }
  EndCycles(cycles, "Halt cycle reached.  Hauling halted.", at, Words(cargo, area, Why(why)));
}

// Makes one pass over the three areas: first it reads the populations from the planet's display,
// then it takes the excess aboard. A missing answer ends it without a summary, even if colonists
// were already taken.
void LevelPopulation() {
  static constexpr int16_t kLevel[3] = {999, 988, 994};
  for (int p = 0; p < 3; ++p) Product[p].OptimizePop = kLevel[p];
  // 1. The planet's display (the command prompt instead when not on a planet).
  SendString("D");
  int32_t population[3] = {};
  // The rows are read from the stream as they scroll by, so the loop has to follow the order in
  // which the display prints them.
  for (int p = 0; p < 3; ++p) {
    TextSlot row_or_prompt[2] = {};
    std::memcpy(row_or_prompt[0], ProductList[p], sizeof row_or_prompt[0]);
    std::memcpy(row_or_prompt[1], "?=Help)", sizeof "?=Help)");
    const int16_t m = LookForMany(row_or_prompt);
    if (m == 2) {
      AnsiPrint("0;1;37m");
      ConWrite("\n\nLand on your planet first: the planet commands start on it.\n\n");
      AnsiPrint("0m");
    }
    if (m != 1 || !GetLong(&population[p])) return;
    // The stored field has 16 bits, so 40000 is kept as 32767; the excess below is worked out from
    // the full 32-bit figure.
    Product[p].Population = static_cast<int16_t>(population[p] > 32767 ? 32767 : population[p]);
  }
  // 2. The excess of each area into the holds, until they are full.
  long taken = 0;
  for (int p = 0; p < 3; ++p) {
    // An area with 1500 against a level of 999 has an excess of 501; if the game offers at most
    // 250, then 250 are taken and the loop ends.
    long excess = population[p] - Product[p].OptimizePop;
    if (excess <= 0) continue;
    // Uses up the one prompt left by the display or by the transfer before. Areas without excess
    // skip this wait, as they send nothing that would bring a new prompt.
    if (!PlanetPrompt()) return;
    SendString("S!T");
    int32_t most = 0;
    if (!WaitFor("Production?")) return;
    // No Enter follows, because the game takes the single digit at once and an Enter would answer
    // the amount question.
    TypeNumber(p + 1);
    if (!WaitFor("want to take ([") || !GetLong(&most) || !WaitFor("?")) return;
    if (excess > most) excess = most;
    TypeNumber(excess);
    SendString("!");
    taken += excess;
    if (excess == most) break;  // the holds are full
  }
  // Uses up the prompt still outstanding, after the last transfer or, when no area had an excess,
  // after the display.
  PlanetPrompt();
  char text[96];
  std::snprintf(text, sizeof text, "Population levelled: %ld colonist group%s taken aboard.", taken,
                taken == 1 ? "" : "s");
  Summary(text);
}

// Clears the names, the planet's sector, the production area, the shields and the tally; the
// levels and populations in Product stay as they are.
void ResetPlanetState() {
  PlanetName[0] = NextPlanet[0] = '\0';
  OnPlanetSector = ProductDock = Shields = 0;
  LastPlanetTally = {};
}

}  // namespace qv
