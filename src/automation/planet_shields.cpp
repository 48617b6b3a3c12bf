// /P: shields bought at the nearest class 0 or 9 port and moved into the home
// planet's citadel.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "automation/planet_cycle.h"
#include "automation/planet_ops.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/explore_search.h"
#include "navigation/search_state.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"

namespace qv {

namespace {

using namespace planet;

void Space() {
  Async_Send(Port, ' ');
}

// Each quit goes out as its own string, one per menu level to climb; BuyShields needs three from
// the StarDock's shop and IntoCitadel needs one.
void SendQuit(int times) {
  const char quit[2] = {QuitChar, '\0'};
  for (int i = 0; i < times; ++i) SendString(quit);
}

// The nearest class 0 or 9 port from start into FinalSector; false when there
// is none within reach.
bool FindStarPort(int16_t start) {
  PreStarPortRecursive(start);
  return NumFound > 0 && IsSector(FinalSector);
}

// A count the game wrote, read as a word so that one above the 16-bit range is
// not folded: the value, cut to 32767.
bool ReadCount(int32_t* out) {
  // Only the upper end is cut: 40000 becomes 32767, which lets BuyShields narrow the value to 16
  // bits unchanged. A word that does not start with a number gives 0, and BuyShields then asks the
  // player.
  char word[MaxInputLine];
  if (!GetString(word)) return false;
  const long v = std::strtol(word, nullptr, 10);
  *out = v > 32767 ? 32767 : static_cast<int32_t>(v);
  return true;
}

// Steps 3.4 to 3.7: the shields bought at the port; false when the dialogue
// did not end at the command prompt.
bool BuyShields(bool stardock) {
  // The StarDock's shop lies behind further menus, each awaited before the next key, while a plain
  // port opens its shop straight from the port command. Both paths meet at the "wish to buy?"
  // question.
  if (stardock) {
    SendString("P");
    if (!WaitFor("Enter your")) return false;
    SendString("S");
    if (!WaitFor("StarDock")) return false;
    Space(), Space(), Space();
    if (!WaitFor("Where to?")) return false;
    SendString("S");
    Space();
    SendString("P");
  } else {
    SendString("P T");
    Space();
  }
  if (!WaitFor("wish to buy?")) return false;
  SendString("C");
  int32_t most = 0;
  if (!WaitFor("Max") || !ReadCount(&most)) return false;
  Shields = static_cast<int16_t>(most);
  if (Shields <= 0) {
    AnsiPrint("1;31m");
    ConWrite("\n\nTrade Wars indicates max of zero or negative shields.");
    AnsiPrint("1;33m");
    ConWrite("\n\nHow many shields do you want to purchase?\n");
    const int16_t typed = GetInputLine(5);
    AnsiPrint("0m");
    // An empty entry counts as 0 and so takes the way out below.
    Shields = typed ? qv::atoi(InputLine) : 0;
    if (Shields <= 0) {
      SendString("0!");  // nothing bought: leave the shop
      // The shop is left properly, but the result is still false, so PurchaseShields ends its
      // cycles with the ship at the port.
      if (WaitFor("wish to buy?")) SendQuit(stardock ? 3 : 1);
      return false;
    }
  }
  TypeNumber(Shields);
  SendString("!");
  if (!WaitFor("wish to buy?")) return false;
  if (stardock)
    SendQuit(3);
  else
    SendString("Q");
  return WaitFor("Command") && WaitFor("(?=Help)");
}

// Step 3.9: the shields aboard into the citadel. The shield points moved, or
// kFailed.
long IntoCitadel() {
  SendString("C");
  Space();
  // Seeing the planet prompt instead of the citadel's means the citadel was not entered.
  static constexpr TextSlot kCitadel[2] = {"Citadel command", "?=help) [D]"};
  if (LookForMany(kCitadel) != 1) return kFailed;
  SendString("GT");
  static constexpr TextSlot kTransfer[2] = {"Citadel command", "Transfer To"};
  switch (LookForMany(kTransfer)) {
    case 1:  // the first "GT" was lost
      SendString("GT");
      break;
    case 2:
      break;
    default:
      return kFailed;
  }
  int32_t aboard = 0;
  if (!WaitFor("You have") || !GetLong(&aboard)) return kFailed;
  // The transfer is typed in units of ten points: with 57 aboard, 5 is typed, 50 is returned and 7
  // stay on the ship. Fewer than ten give 0, which ends the caller's loop.
  const long tens = aboard / 10;
  Shields = static_cast<int16_t>(aboard > 32767 ? 32767 : aboard);
  TypeNumber(tens);
  SendString("!");
  if (!CitadelPrompt()) return kFailed;
  // Back to the planet prompt, where the caller's next planet command or LeavePlanet has to start.
  SendQuit(1);
  if (!PlanetPrompt()) return kFailed;
  return tens * 10;
}

std::string Words(const char* why) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Shield purchasing: %d cycle%s, %ld shield points into the citadel; stopped: %s.",
                LastPlanetTally.cycles, LastPlanetTally.cycles == 1 ? "" : "s",
                long(LastPlanetTally.shields), why);
  return text;
}

}  // namespace

// A sector other than the current one acts as a relay. The early returns come before anything is
// sent for a cycle and skip EndCycles; once the loop is reached, every exit passes through it.
void PurchaseShields(int16_t sector) {
  LastPlanetTally = {};
  const int16_t home = CurrSector;
  int16_t at = home;  // where the ship is
  const bool relay = sector != home;
  // 1. The port.
  if (!relay) {
    if (!FindStarPort(home)) {
      AnsiPrint("0;1;37m");
      ConWrite("\n\nNo class 0 or 9 port is known within 20 warps.\n\n");
      AnsiPrint("0m");
      return;
    }
  } else {
    FinalSector = sector;
  }
  // 2.
  if (!HasFighters(FinalSector) && !StarPort(FinalSector)) {
    AnsiPrint("0;1;37m");
    ConPrintf("\n\nSector %d does not contain a fighter or a class 0 or 9 port.\n\n", FinalSector);
    AnsiPrint("0m");
    return;
  }
  // A jump needs all three: the option on, a relay, and fighters in it. Otherwise the ship moves
  // to FinalSector without one.
  const int16_t jump = TransWarpOn && relay && HasFighters(sector) ? 1 : 0;
  if (HaltCycle > 0 && !OnAPlanet()) return;

  // 3.
  const char* why = "halt cycle reached";
  // A reference into the tally, so Words reports the same count that the loop advances.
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
      // A relay with its own port keeps FinalSector as it is; otherwise the search from the relay
      // replaces it.
      if (!StarPort(sector) && !FindStarPort(sector)) {
        why = "no class 0 or 9 port near the relay";
        break;
      }
    }
    if (!MoveTo(FinalSector, 0, &at)) {
      why = "the move to the port failed";
      break;
    }
    char window[80];
    std::snprintf(window, sizeof window, "\n\nPress ESC now to stop in sector %d. \n", FinalSector);
    if (EscWithin2s(window)) {
      AnsiPrint("0;1;37m");
      ConWrite(
          "\nYou must return to the originating planet before entering the /P command again.\n");
      if (jump) ConWrite("And also replenish the Fuel Ore if necessary.\n");
      AnsiPrint("0m");
      why = "ESC at the port";
      break;
    }
    if (!BuyShields(ClassIs(FinalSector, "999"))) {
      why = "no shields were bought";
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
    const long moved = IntoCitadel();
    if (moved == kFailed) {
      why = "the citadel did not take the shields";
      break;
    }
    // Added before the cycle counts, so points moved in a cycle that breaks off below still appear
    // in the final words.
    LastPlanetTally.shields += moved;
    if (moved == 0) {
      why = "no shields were aboard";
      break;
    }
    // Only jumping uses up the ore that has to be restocked for the next round.
    if (jump) {
      SendString("T!T1!");
      if (!PlanetPrompt()) {
        why = "the Fuel Ore was not taken";
        break;
      }
    }
    // Counted before the ESC check, so stopping there still includes the finished round.
    ++cycles;
    if (StopAfterCycle("puchasing planetary shields", cycles)) {
      why = "ESC";
      break;
    }
  }
  EndCycles(cycles, "Halt cycle reached.  Shield purchasing halted.", at, Words(Why(why)));
}

}  // namespace qv
