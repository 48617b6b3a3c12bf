// The go-to's scans: the holo scan of the neighbourhood and the density scan
// of the next path sector with its verdict.
#include <cstdint>
#include <cstring>

#include "automation/goto.h"
#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "recognizers/sector_display.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr TextSlot kScanMenu[3] = {"Select", "Relative", "any turns left"};
constexpr TextSlot kHoloStart[3] = {"deducted,", "Sector  :", "any turns left"};
constexpr TextSlot kDensityLines[3] = {"Sector", "Command", "any turns left"};

// One density line, read from after its sector number.
struct Density {
  int32_t density = 0;
  int16_t navhaz = 0;
  bool anomaly = false;
};

// The line's own layout decides what follows the warp count, whatever
// TWVersion says: 1.03 ends the line there, 2 goes on with NavHaz and Anom.
bool ReadDensity(Density* d) {
  if (!WaitFor("==>") || !GetLong(&d->density)) return false;
  if (ModemData == 'T') d->density *= 1000;
  if (ModemData == 'M') d->density *= 1000000;
  int16_t warps;
  if (!WaitFor("Warps : ") || !GetNumber(&warps)) return false;
  if (ModemData == '\r') return true;
  if (!LookFor("NavHaz :", "\n")) return true;
  if (!GetNumber(&d->navhaz)) return false;
  d->anomaly = LookFor("Yes", "No") == 1;
  ConWrite("\n");
  return true;
}

// Prints a stop verdict and waits for the prompt (or the interdiction).
int16_t TakeOver(const char* text) {
  AnsiPrint("1;31m");
  ConWrite(text);
  AnsiPrint("0m");
  LookFor("(?=Help)", "Choose your action");
  GoToStopReason = text;
  return 0;
}

}  // namespace

int16_t HoloScan() {
  UnexploredCount = 0;
  SendString("S");
  switch (LookForMany(kScanMenu)) {
    case 1:  // "Select"
      break;
    case 2:  // "Relative": the ship has only a density scanner
      HoloScanOn = 0;
      StopGoTo("no holo scanner");
      return 0;
    default:
      StopGoTo("no turns left for a scan");
      return 0;
  }
  SendString("H");
  switch (LookForMany(kHoloStart)) {
    case 1:  // the turn line, before the displays
      GetNumber(&CurrTurn);
      HoloScanActiveOn = 1;
      ClearFlag();
      return 1;
    case 2:  // the displays came first: this one is read here
      HoloScanActiveOn = 1;
      ClearFlag();
      CurrTurn = static_cast<int16_t>(CurrTurn - 1);
      MoveFcn();
      return 1;
    default:
      StopGoTo("no turns left for a scan");
      return 0;
  }
}

int16_t DensityScanOK() {
  if (DensityThreshold == 9999 || (!HoloScanOn && !DensityScanOn)) return 1;
  const int16_t next = GoToIndex < GoToCount ? GoToSectors[GoToIndex] : 0;
  SendString("S");
  switch (LookForMany(kScanMenu)) {
    case 1:  // "Select"
      SendString("D");
      break;
    case 2:  // "Relative": a density scanner alone scans at once
      break;
    case 3:  // "any turns left"
      GoToStopReason = "no turns left for a scan";
      return 0;
    default:  // ESC
      GoToStopReason = "ESC";
      return 0;
  }
  for (int16_t sector = 0; sector != next;) {
    if (LookForMany(kDensityLines) != 1 || !GetNumber(&sector)) {
      ConWrite("  Synchronization lost.  Halting go to.  ");
      GoToStopReason = "synchronization lost";
      return 0;
    }
  }
  Density d;
  if (!ReadDensity(&d)) {
    ConWrite("  Synchronization lost.  Halting go to.  ");
    GoToStopReason = "synchronization lost";
    return 0;
  }
  if (d.anomaly) return TakeOver("Annom set to Yes.  Take over.");
  if (d.navhaz != 0 && d.navhaz >= NavHazThreshold)
    return TakeOver("NavHaz at/above threshold.  Take over.");
  const bool stardock = IsStoredSector(next) && std::strcmp(Sectors[next].PortType, "999") == 0;
  if (next > 10 && !stardock && (d.density >= 9999 || d.density >= DensityThreshold))
    return TakeOver("Density at/above threshold.  Take over.");
  AnsiPrint("1;36m");
  ConWrite("Proceeding into this sector.");
  AnsiPrint("0m");
  if (LookFor("(?=Help)", "Choose your action") == 1) return 1;
  GoToStopReason = "interdicted";
  return 0;
}

}  // namespace qv
