// /C: colonists from Terra into a production area of the home planet.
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

// Step 3.2: the Fuel Ore of the jumps, bought at the relay port.
bool BuyRelayFuel() {
  // Orders exactly FuelToBuy holds, the sum that the accepted TransWarp questions have built up at
  // 3 holds per hop; a first jump of 5 hops orders 15.
  SendString("P T");
  if (!WaitFor("want to buy")) return false;
  TypeNumber(FuelToBuy);
  SendString("!");
  if (!WaitFor("Your offer")) return false;
  SendString("!");  // the port's price
  // Cleared once the order is placed, so that the jump home starts a new sum instead of having
  // these holds bought twice.
  FuelToBuy = 0;
  while (LookFor("do you want to", "Command")) SendString("0!");
  return WaitFor("(?=Help)") != 0;
}

// Step 3.4: lands on Terra and takes the colonists offered. The groups taken,
// or kFailed.
long TakeFromTerra() {
  SendString("L");
  static constexpr TextSlot kTerra[3] = {"which planet", "<Land on Terra>", "isn't a planet"};
  switch (LookForMany(kTerra)) {
    case 1:  // other planets in sector 1: Terra is the first
      SendString("1!");
      break;
    case 2:
      break;
    default:
      return kFailed;
  }
  Async_Send(Port, ' ');
  static constexpr TextSlot kOffer[2] = {"(T)ake Colonists?", "?=Help)"};
  // Only the colonist menu counts as landed; a command prompt in its place means that there is
  // nothing to take from.
  if (LookForMany(kOffer) != 1) return kFailed;
  // The -1 keeps Transfer from typing an area number, since this menu goes straight to the amount.
  const long taken = Transfer("T", -1, "take", "(?=Help)");
  if (taken == kFailed) return kFailed;
  std::strcpy(CurrProduct, "Colonists");
  // kFailed has already returned, so a negative amount here is kNoQuestion: no colonists, but the
  // cycle goes on.
  return taken < 0 ? 0 : taken;
}

// Needs ProductDock in 1 to 3, since it indexes Product from 0; Colonize sets it before the first
// call.
std::string Words(const char* why) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Colonizing: %d cycle%s, %ld colonist group%s left in the %s area; stopped: %s.",
                LastPlanetTally.cycles, LastPlanetTally.cycles == 1 ? "" : "s",
                long(LastPlanetTally.colonists), LastPlanetTally.colonists == 1 ? "" : "s",
                Product[ProductDock - 1].Name, why);
  return text;
}

}  // namespace

// Runs the cycles from the home planet to Terra and back, by way of a relay sector when one is
// given. The caller passes the home sector itself for no relay. Each failing step sets why and
// breaks, so that the loop has one exit and EndCycles reports from wherever the ship then is.
void Colonize(int16_t sector) {
  LastPlanetTally = {};
  const int16_t home = CurrSector;
  int16_t at = home;  // where the ship is
  const bool relay = sector != home;
  const int16_t jump = TransWarpOn && relay ? 1 : 0;
  // 1. A relay sector needs the player's fighters to lock the jump.
  FuelToBuy = 0;
  if (relay && !HasFighters(sector)) {
    AnsiPrint("0;1;37m");
    ConPrintf("\n\nSector %d does not contain a fighter.\n\n", sector);
    AnsiPrint("0m");
    return;
  }
  // With a halt cycle of 0 the loop never runs, so the game is not asked for the planet display.
  if (HaltCycle > 0 && !OnAPlanet()) return;
  // 2. The production area.
  const int area = ChooseArea("0;1;35m", "To which production area?");
  AnsiPrint("0m");
  if (area < 0) return;
  ProductDock = static_cast<int16_t>(area);
  ConWrite("\n");

  // 3. The cycles.
  const char* why = "halt cycle reached";
  // A reference into the tally, so Words reads the current count without a copy being written
  // back.
  int16_t& cycles = LastPlanetTally.cycles;
  while (cycles < HaltCycle) {
    if (!LeavePlanet()) {
      why = "the planet was not left";
      break;
    }
    if (jump) {
      if (!MoveTo(sector, 1, &at)) {
        why = "the jump to the relay failed";
        break;
      }
      if (FuelToBuy != 0 && Sells(sector, 0) && !BuyRelayFuel()) {
        why = "the Fuel Ore was not bought";
        break;
      }
    }
    if (!MoveTo(1, 0, &at)) {
      why = "the move to sector 1 failed";
      break;
    }
    // This comes before the landing on Terra, so ESC leaves the ship in sector 1 with no colonists
    // taken in this cycle.
    if (EscWithin2s("\n\nPress ESC now to stop in sector 1. \n")) {
      AnsiPrint("0;1;37m");
      ConWrite(
          "\nYou must return to the originating planet before entering the /C command again.\n");
      if (jump) ConWrite("And also replenish the Fuel Ore in this case.\n");
      AnsiPrint("0m");
      why = "ESC in sector 1";
      break;
    }
    if (TakeFromTerra() == kFailed) {
      why = "Terra gave no colonists";
      break;
    }
    if (!MoveTo(home, jump, &at)) {
      why = "the move back failed";
      break;
    }
    if (!LandOnPlanet()) {
      why = "the landing failed";
      break;
    }
    const long left = Transfer("S!L", ProductDock, "leave", "?=help) [D]");
    std::strcpy(CurrProduct, "empty");
    if (left == kFailed) {
      why = "the planet did not take the colonists";
      break;
    }
    // The test keeps kNoQuestion, which is -1, from lowering the total.
    if (left > 0) LastPlanetTally.colonists += left;
    // 6. The Fuel Ore of the next jump, from the planet.
    if (jump && !Sells(sector, 0)) {
      SendString("T!T1");
      TypeNumber(FuelToBuy);
      SendString("!");
      FuelToBuy = 0;
      if (!PlanetPrompt()) {
        why = "the Fuel Ore was not taken";
        break;
      }
    }
    // Counted only after the last step, so a cycle that breaks off at the fuel has its colonists
    // in the tally but not itself.
    ++cycles;
    if (StopAfterCycle("colonizing", cycles)) {
      why = "ESC";
      break;
    }
  }
  EndCycles(cycles, "Halt cycle reached.  Colonizing halted.", at, Words(Why(why)));
}

}  // namespace qv
