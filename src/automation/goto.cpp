// The go-to: the path, one move per command prompt, and the stops.
#include "automation/goto.h"

#include <cstdio>
#include <cstring>

#include "automation/computer.h"
#include "automation/haggle.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/explore_search.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "recognizers/sector_display.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// The computer's course: each hop follows "> " (or a '>' that ends a line).
constexpr TextSlot kComputerPath[4] = {"> ", ">\r", "Reload", "command"};
// What a typed move can bring.
constexpr TextSlot kMoveStep[9] = {"Sector  :",          "not adjacent",      "TransWarp",
                                   "gage the Autopilot", "any turns left",    "enough turns left",
                                   "Invalid sector",     "already in that s", "Avoid this sect"};

bool IsWarp(int16_t from, int16_t to) {
  if (!IsStoredSector(from)) return false;
  for (int i = 0; i < MaxWarps && Sectora[from].WarpTo[i] != 0; ++i)
    if (Sectora[from].WarpTo[i] == to) return true;
  return false;
}

// The game warped from `from` to `to` directly: the warp exists.
void LearnWarp(int16_t from, int16_t to) {
  if (!IsStoredSector(from) || !IsSector(to) || IsWarp(from, to)) return;
  int16_t* warps = Sectora[from].WarpTo;
  for (int i = 0; i < MaxWarps; ++i) {
    if (warps[i] == 0) {
      warps[i] = to;
      return;
    }
  }
}

// The game says `to` is not adjacent to `from`: the database's warp is wrong.
void ForgetWarp(int16_t from, int16_t to) {
  if (!IsStoredSector(from)) return;
  int16_t* warps = Sectora[from].WarpTo;
  int kept = 0;
  for (int i = 0; i < MaxWarps && warps[i] != 0; ++i)
    if (warps[i] != to) warps[kept++] = warps[i];
  for (int i = kept; i < MaxWarps; ++i) warps[i] = 0;
}

void Say(const char* color, const char* text) {
  AnsiPrint(color);
  ConWrite(text);
  AnsiPrint("0m");
}

// The course from the game's computer into GoToSectors. A path longer than
// GoToSectors is kept as far as it goes; the go-to plots again at its end.
void ComputerPath() {
  SendString("C");
  if (!WaitFor("Computer command")) return;
  SendString("F");
  if (!WaitFor("starting")) return;
  SendString("!");
  if (!WaitFor("destination")) return;
  TypeComputerSector(GoToSector);
  for (;;) {
    const int16_t match = LookForMany(kComputerPath);
    if (match == 1 || match == 2) {
      // A number that ends on '>' is followed by the next hop at once.
      for (int16_t hop; GetNumber(&hop);) {
        if (IsSector(hop) && GoToCount < kGoToSectors) GoToSectors[GoToCount++] = hop;
        if (ModemData != '>') break;
      }
      continue;
    }
    if (match == 3) {  // "Reload": the plot was refused
      SendString("N");
      GoToCount = 0;
      WaitFor("command");
    }
    break;  // "command" (the computer prompt), or ESC
  }
  SendString("Q");
  ComputerOn = 0;
}

// The path from here to GoToSector: one step to a neighbour, the database's
// shortest known path, or the computer's course. False when there is none.
bool PlanPath() {
  GoToIndex = 0;
  GoToCount = 0;
  if (IsWarp(CurrSector, GoToSector)) {
    GoToSectors[GoToCount++] = GoToSector;
    return true;
  }
  GoToCount = KnownPath(CurrSector, GoToSector, GoToSectors, kGoToSectors);
  if (GoToCount == 0) ComputerPath();
  return GoToCount > 0;
}

// Before the next move: the path must go on from here (a short path ends, an
// autopilot may have flown elsewhere).
bool PathGoesOn() {
  if (GoToIndex > 0 && GoToIndex < GoToCount && GoToSectors[GoToIndex - 1] == CurrSector)
    return true;
  return PlanPath() || (StopGoTo("No path to the destination."), false);
}

}  // namespace

bool EscapeInWindow() {
  AnsiPrint("1;37m");
  ConPrintf("\n\nPress ESC now to stop in this sector (%d)\n\n", CurrSector);
  Delay(1000);
  AnsiPrint("0m");
  bool esc = false;
  int scan;
  while (Con().KeyPressed())
    if (ReadKeyFull(&scan) == key::kEsc) esc = true;
  return esc;
}

namespace {

bool ShouldDeploy() {
  if (DeployFighters == 0 || !IsStoredSector(CurrSector) || Sectors[CurrSector].Fighters != 0)
    return false;
  const SECTORS& s = Sectors[CurrSector];
  const bool port = s.PortType[0] == 'B' || s.PortType[0] == 'S';
  const bool lane = (s.Switch & LaneSw) != 0;
  switch (DeployFighters) {
    case 1:
      return port;
    case 2:
      return true;
    case 3:
      return port && !lane;
    case 4:
      return !lane;
    default:
      return false;
  }
}

void TradeAlong() {
  if (!TradeAlongOn || !TradePortOn || !IsStoredSector(CurrSector) ||
      (Sectors[CurrSector].Switch & BustedSw))
    return;
  FuelToBuy = 0;
  TripleToBuy = 0;
  OptimizeOn = 0;
  MakeTrade(CurrSector);
  if (LastTrade.outcome != TradeReport::kEsc) FinishAtPrompt();
  AnsiPrint("1;32m");
  ConPrintf("\n%s\n", TradeWords(LastTrade).c_str());
  AnsiPrint("0m");
}

// A holo scan is worth a turn when more than one neighbour is unexplored, or
// the one that is lies off the path.
bool HoloScanDue() {
  if (UnexploredCount <= 0 || !HoloScanOn || !GHoloScanOn) return false;
  if (UnexploredCount > 1) return true;
  const int16_t next = GoToIndex < GoToCount ? GoToSectors[GoToIndex] : 0;
  return IsStoredSector(next) && (Sectors[next].Switch & ExploredSw) &&
         !(Sectors[next].Switch & MergedSw);
}

}  // namespace

void StopGoTo(const char* reason) {
  AutoGoOn = 0;
  AutoExploreOn = 0;
  GoToStopReason = reason;
}

int16_t GoToCommand(int16_t sector) {
  if (ComputerOn) {
    SendString("Q");
    WaitFor("?=Help)");
    ComputerOn = 0;
  }
  GoToStopReason = "";
  if (AutoExploreOn == 0) AutoGoOn = 1;
  if (sector != CurrSector && IsSector(sector)) GoToSector = sector;
  if (!IsSector(GoToSector) || GoToSector == CurrSector) {
    Say("1;31m", "\nNo destination to go to.\n");
    StopGoTo("no destination");
    return 0;
  }
  if (!PlanPath()) {
    Say("1;31m", "\nNo path to the destination.\n");
    StopGoTo("no path");
    return 0;
  }
  if (DensityScanOK())
    IssueGoTo();
  else
    StopGoTo(GoToStopReason[0] ? GoToStopReason : "stopped before the next sector");
  return 1;
}

int16_t DeployScanTime() {
  if (ShouldDeploy()) DeployFighter();
  TradeAlong();
  TradePortOn = 0;
  if (GoToSector == CurrSector) {
    AutoGoOn = 0;
    return 0;
  }
  if (!AutoGoOn && !AutoExploreOn) return 0;
  if (!PathGoesOn()) return 0;
  if (HoloScanDue()) return HoloScan();
  if (EscapeInWindow()) {
    StopGoTo("ESC");
    Say("1;33m", "Command: ");
    return 0;
  }
  if (!DensityScanOK()) {
    StopGoTo(GoToStopReason[0] ? GoToStopReason : "stopped before the next sector");
    return 0;
  }
  IssueGoTo();
  return AutoGoOn || AutoExploreOn;
}

void IssueGoTo() {
  if (AutoExploreOn && CurrTurn <= HaltTurn) {
    Say("0;1;35m", "\nHalt turn treshold reached.  Exploring halted. \n");
    StopGoTo("turn limit");
    Say("1;33m", "Command: ");
    return;
  }
  if (GoToIndex >= GoToCount) return;
  CurrTurn = static_cast<int16_t>(CurrTurn - TurnsPerWarp);
  const int16_t from = CurrSector;
  GoToNext = GoToSectors[GoToIndex++];
  TypeSector(GoToNext);
  for (;;) {
    switch (LookForMany(kMoveStep)) {
      case 1:  // "Sector  :": the game warped there at once
        LearnWarp(from, GoToNext);
        MoveFcn();
        return;
      case 2:  // "not adjacent": the database's warp is wrong
        ForgetWarp(from, GoToNext);
        break;
      case 3:  // "TransWarp"
        SendString("!");
        break;
      case 4:  // "gage the Autopilot": one hop, then the stop question
        SendString("S");
        return;
      case 5:  // "any turns left"
      case 6:  // "enough turns left"
        StopGoTo("no turns left");
        return;
      case 7:  // "Invalid sector"
      case 8:  // "already in that sector"
        StopGoTo("the game refused the move");
        return;
      case 9:  // "Avoid this sector in the future?": the player's avoid stays
        SendString("Y");
        break;
      default:  // ESC
        StopGoTo("ESC");
        return;
    }
  }
}

void ResetGoToState() {
  GoToSector = 0;
  std::memset(GoToSectors, 0, sizeof GoToSectors);
  GoToCount = 0;
  GoToIndex = 0;
  GoToNext = 0;
  GoToStopReason = "";
  TurnsPerWarp = 1;
}

}  // namespace qv
