// The actions of the trigger table: what runs when the scanner has received a
// trigger text completely.
#include "app/trigger_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/main_loop.h"
#include "app/program_exit.h"
#include "app/startup.h"
#include "automation/computer.h"
#include "automation/goto.h"
#include "automation/probe_launch.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "recognizers/deployed_fighters.h"
#include "recognizers/prompts.h"
#include "recognizers/sector_display.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/triggers.h"

namespace qv {

namespace {

// Copies a product name into a field the size of CurrProduct, cut to fit.
void CopyProduct(char (&field)[sizeof CurrProduct], const char* product) {
  const size_t n = strnlen(product, sizeof field - 1);
  std::memcpy(field, product, n);
  field[n] = '\0';
}

void SetProduct(const char* product) {
  CopyProduct(CurrProduct, product);
}

bool ProductIs(const char* product) {
  return std::strcmp(CurrProduct, product) == 0;
}

const TextSlot HowManyList[5] = {"want to sell", "to leave", "want to buy", "to take", "to swipe"};

// 1 "<Info>": the ship information; the player may choose to leave at once.
void InfoThenLeave() {
  InfoFcn();
  if (!LeaveUnsavedOn) return;
  Async_ReleaseLine(Port);
  EndProgram(1);
}

// 2 "Returning to": the game hands the player back to the BBS. A serial line
// stays up when the program leaves, so the program leaves. Leaving any other
// line would hang up on the BBS: the game's sentence is shown to its end, the
// data saved, and the session goes on as a terminal until /q.
void ReturningTo() {
  if (LineStaysUpOn) ExitCode();
  WaitFor("\n");
  SaveSession();
  AnsiPrint("1;32m");
  ConWrite("\nBack at the BBS: Quorvane stays on the line as a terminal; /q leaves it.\n");
  AnsiPrint("0m");
}

// What the holds will carry once the lot of the port's last question is
// traded: the product bought, or "empty" after a sale. Taken into CurrProduct
// only when the trade completes: the lot agreed, then the status line.
struct PendingLot {
  char product[sizeof CurrProduct] = "";
  bool asked = false, agreed = false;
};
PendingLot pending_lot;

// 3 "How many holds of": at a port the product of the question waits for the
// trade; leaving, taking and swiping set it at once, the product named or
// "empty" when it is left behind.
void HowManyHolds() {
  char word[MaxInputLine];
  if (!GetString(word)) return;
  const char* product = word[0] == 'F' ? "Fuel Ore" : word;
  pending_lot = {};
  switch (LookForMany(HowManyList)) {
    case 0:  // ESC
      break;
    case 1:  // "want to sell"
      std::strcpy(pending_lot.product, "empty");
      pending_lot.asked = true;
      break;
    case 3:  // "want to buy"
      CopyProduct(pending_lot.product, product);
      pending_lot.asked = true;
      break;
    case 2:  // "to leave"
      SetProduct("empty");
      break;
    default:  // "to take", "to swipe"
      SetProduct(product);
      break;
  }
}

// 33 "Agreed,": the port agreed to the lot of its question; the haggle follows.
void LotAgreed() {
  if (pending_lot.asked) pending_lot.agreed = true;
}

// 34 "empty cargo holds": the status line; after an agreed lot, the trade
// completed.
void TradeCompleted() {
  if (pending_lot.asked && pending_lot.agreed) SetProduct(pending_lot.product);
  pending_lot = {};
}

// The "?=Help)" that ends this prompt belongs to the main command prompt, not
// to a computer prompt or a question that carries it too.
bool at_command_prompt = false;

// 4 "Command ": the command prompt; a question left unanswered traded nothing.
void CommandPrompt() {
  pending_lot = {};
  at_command_prompt = true;
  CommandFcn();
}

// 5, 6: the sector displays that follow belong to a scan.
void ScanResultsFollow() {
  HoloScanActiveOn = 1;
  ClearFlag();
}

// 12 "suddenly remember": busted at this port.
void Busted() {
  if (IsStoredSector(CurrSector)) Sectors[CurrSector].Switch |= BustedSw;
}

// 16 "troyed all the figh": the port's percentages are beyond knowing.
void FightersDestroyed() {
  if (!PortReportOn || !IsStoredSector(CurrSector)) return;
  SECTORS& s = Sectors[CurrSector];
  if (std::strncmp(s.Percentage, "   ", 3) == 0 && (s.PortType[0] == 'B' || s.PortType[0] == 'S'))
    std::memcpy(s.Percentage, "xxx", 4);
}

// The go-to's and the exploration's next step.
void GoToStep() {
  if (!AutoGoOn && !AutoExploreOn) return;
  const int16_t stepped = DeployScanTime();
  if (AutoExploreOn && !stepped) AutoExploreTime();
}

// 23 "?=Help)": the prompt's end.
void HelpPrompt() {
  const bool main_prompt = at_command_prompt;
  at_command_prompt = false;
  if (main_prompt && UpdateLanesOn && PromptActions.update_lanes != nullptr)
    PromptActions.update_lanes();
  // Not at the autopilot's question, which ends in "(?=Help)" too.
  if (main_prompt) GoToStep();
}

// 30 "vs. theirs:": enemy fighters met by a go-to or an exploration.
void EnemyFighters() {
  if (AutoGoOn || AutoExploreOn) AttackFightersTime();
}

// 27 "Planet is now in": the planet, with the player on it, moved. A number
// that is no sector of this database leaves CurrSector as it was.
void PlanetMoved() {
  if (!WaitFor("sector")) return;
  int16_t n;
  if (GetNumber(&n) && IsSector(n)) CurrSector = n;
}

// 32 "DESTROYED the Star": the port of that sector is gone.
void PortDestroyed() {
  int16_t sector;
  if (!WaitFor("sector") || !GetNumber(&sector) || !IsStoredSector(sector)) return;
  std::memcpy(Sectors[sector].PortType, "emt", 4);
  std::memcpy(Sectors[sector].Percentage, "   ", 4);
}

const TriggerAction kActions[kNumTriggers] = {
    MoveFcn,                      // 0 "Sector  :"
    InfoThenLeave,                // 1 "<Info>"
    ReturningTo,                  // 2 "Returning to"
    HowManyHolds,                 // 3 "How many holds of"
    CommandPrompt,                // 4 "Command "
    ScanResultsFollow,            // 5 "Select (H)olo Scan"
    ScanResultsFollow,            // 6 "Ether Probe loaded"
    [] { SetProduct("empty"); },  // 7 "Ferrengi take all"
    [] { SendSlashOn = 1; },      // 8 "Input search date"
    [] { SendSlashOn = 0; },      // 9 "Computer"
    ShortestFcn,                  // 10 "The shortest path"
    [] { SendString("I"); },      // 11 "off from the Star"
    Busted,                       // 12 "suddenly remember"
    [] { ComputerOn = 1; },       // 13 "Computer activat"
    [] { ComputerOn = 0; },       // 14 "Computer deact"
    DeployedFcn,                  // 15 "Deployed  Fighter"
    FightersDestroyed,            // 16 "troyed all the figh"
    [] { SendSlashOn = 1; },      // 17 "Enter message"
    [] { SendSlashOn = 1; },      // 18 "announcement now"
    [] { SendSlashOn = 0; },      // 19 "Transmission sent"
    [] { SendSlashOn = 0; },      // 20 "send universally"
    [] {
      if (ProductIs("empty")) SetProduct("Colonists");
    },  // 21 "Colonists file"
    [] {
      if (ProductIs("Colonists")) SetProduct("empty");
    },                                        // 22 "Colonists jett"
    HelpPrompt,                               // 23 "?=Help)"
    AvoidedFcn,                               // 24 "Hazardous Sectors"
    AvoidedFcn,                               // 25 "Avoided Sectors"
    [] { WaitFor("turns this Stardate."); },  // 26 "your last time on:"
    PlanetMoved,                              // 27 "Planet is now in"
    [] {
      if (AutoGoOn || AutoExploreOn) SendString("Y");
    },                         // 28 "Stop in this sector"
    [] { AutoLaunchOn = 0; },  // 29 "Probe Destroyed!"
    EnemyFighters,             // 30 "vs. theirs:"
    nullptr,                   // 31 "Planet #": any planet's display; the home planet's number
                               // is learnt from the landing list that names it
    PortDestroyed,             // 32 "DESTROYED the Star"
    LotAgreed,                 // 33 "Agreed,"
    TradeCompleted,            // 34 "empty cargo holds"
};

}  // namespace

void InstallTriggerActions() {
  std::copy(std::begin(kActions), std::end(kActions), std::begin(TriggerActions));
  // The command prompt relaunches probes by the rule of the last /E.
  PromptActions.launch_probe = [](int16_t) { LaunchEprobe(ProbeMode); };
  pending_lot = {};
  at_command_prompt = false;
  PromptActions.update_lanes = UpdateLanes;
  PromptActions.interrogate = Interrogate;
}

}  // namespace qv
