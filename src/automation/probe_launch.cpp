// /E: ether probes sent where the database knows least.
#include "automation/probe_launch.h"

#include <cstdio>
#include <cstring>

#include "database/datafile.h"
#include "database/sectors.h"
#include "navigation/sector_reports.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr int16_t kDeepest = 24;  // levels of the path search

bool Candidate(int16_t n) {
  return (Sectors[n].Switch2 & VisitedSw) == 0 && (Sectors[n].Switch & UnAccessSw) == 0;
}

// The sector's known warps: exactly one.
bool OneKnownWarp(int16_t n) {
  return Sectora[n].WarpTo[0] != 0 && Sectora[n].WarpTo[1] == 0;
}

void CountUp(int8_t* counter) {
  if (*counter < INT8_MAX) ++*counter;
}

// Step 5: a random sector into which `mode` known sectors warp (0 or 1).
int16_t IncomingRule(int16_t mode) {
  for (int16_t n = 1; n <= NumSectors; ++n)
    for (int16_t w : Sectora[n].WarpTo)
      if (IsSector(w)) CountUp(&Sectors[w].Counter);
  int16_t count = 0;
  for (int16_t n = 1; n <= NumSectors; ++n)
    if (Candidate(n) && Sectora[n].WarpTo[1] == 0 && Sectors[n].Counter == mode) ++count;
  WaitFor("remaining.");  // ESC here is ignored
  AnsiPrint("1;33m");
  ConPrintf(mode == 0
                ? "\nSector chosen from %d sectors that have no known sectors warping to them."
                : "\nSector chosen from %d sectors that have one known sector warping to them.",
            count);
  ProbeScore = count;
  if (count == 0) return 0;
  int16_t k = static_cast<int16_t>(random(count) + 1);
  for (int16_t n = 1; n <= NumSectors; ++n)
    if (Candidate(n) && Sectora[n].WarpTo[1] == 0 && Sectors[n].Counter == mode && --k == 0)
      return n;
  return 0;
}

// Step 6: the sector whose path from here passes the most new sectors.
int16_t PathRule(int16_t mode) {
  if (CurrSector == 0) CurrSector = 1;
  ProbeRecursive(CurrSector, 0, 0, mode);
  int16_t best = CurrSector;
  for (int16_t n = 1; n <= NumSectors; ++n)
    if (Candidate(n) && Sectors[n].Counter > Sectors[best].Counter) best = n;
  WaitFor("remaining.");  // ESC here is ignored
  AnsiPrint("1;33m");
  ProbeScore = Sectors[best].Counter;
  ConPrintf("\nSector chosen so probe will %s %d new sectors.", mode == 2 ? "visit" : "explore",
            ProbeScore);
  // The current sector, or a path with nothing new on it, is no destination.
  return best != CurrSector && ProbeScore > 0 ? best : 0;
}

// Step 7: the next sector after the last one of this rule with exactly one
// known warp; 0 once the walk has passed the last sector (it starts again).
int16_t NextDeadEnd() {
  while (++LastProbedSector <= NumSectors)
    if (Candidate(LastProbedSector) && OneKnownWarp(LastProbedSector)) return LastProbedSector;
  LastProbedSector = 1;
  return 0;
}

void Stop(const char* why) {
  AutoLaunchOn = 0;
  AnsiPrint("1;33m");
  ConPrintf("\n%s  Probe launching stopped.\n", why);
  AnsiPrint("0m");
}

}  // namespace

void ProbeRecursive(int16_t sector, int16_t level, int16_t count, int16_t mode) {
  const int16_t next_level = static_cast<int16_t>(level + 1);
  SECTORS& s = Sectors[sector];
  bool fresh = false;
  if (mode == 2) fresh = (s.Switch2 & VisitedSw) == 0;
  if (mode == 6) fresh = (s.Switch & ExploredSw) == 0;
  if (mode == 7) fresh = (s.Switch & ExploredSw) == 0 && (s.Switch2 & VisitedSw) == 0;
  const int16_t next_count = static_cast<int16_t>(count + (fresh ? 1 : 0));
  s.Counter = static_cast<int8_t>(next_count < INT8_MAX ? next_count : INT8_MAX);
  s.Flag = static_cast<int8_t>(next_level);
  for (int16_t w : Sectora[sector].WarpTo) {
    if (w == 0 || next_level >= kDeepest) break;
    if (!IsSector(w) || (Sectors[w].Switch & AvoidedSw)) continue;
    if (Sectors[w].Flag == 0 || Sectors[w].Flag > next_level)
      ProbeRecursive(w, next_level, next_count, mode);
  }
}

void LaunchEprobe(int16_t mode) {
  ProbeTarget = ProbeScore = 0;
  // 1.
  if (ComputerOn) {
    SendString("Q");
    WaitFor("?=Help)");
    ComputerOn = 0;
  }
  const bool by_rule = mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 6 || mode == 7;
  // 3. Any other number: one probe, its destination typed by the player.
  AutoLaunchOn = by_rule ? 1 : 0;
  SendString("E");
  static constexpr TextSlot kTube[2] = {"launch tube,", "?=Help)"};
  switch (LookForMany(kTube)) {
    case 1:
      break;
    case 2:
      Stop("No ether probe to launch.");
      return;
    default:
      Stop("ESC.");
      return;
  }
  if (!by_rule) return;
  // 4.
  ClearFlag();
  for (int16_t n = 1; n <= NumSectors; ++n) Sectors[n].Counter = 0;
  int16_t sector = 0;
  if (mode <= 1) {
    sector = IncomingRule(mode);
  } else if (mode == 3) {
    sector = NextDeadEnd();
  } else {
    sector = PathRule(mode);
  }
  AnsiPrint("0m");
  // 9. The destination; a rule that found none ends the launching rather than
  // sending probe after probe nowhere.
  if (!WaitFor("for this probe :")) {
    Stop("ESC: the game still asks for the probe's destination.");
    return;
  }
  if (sector == 0) {
    SendString("0!");
    Stop(mode == 3 ? "Every sector with one known warp has been probed; the next /3E starts again."
                   : "No sector for this rule.");
    return;
  }
  ProbeTarget = sector;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d!", sector);
  SendString(digits);
  ClearFlag();
  HoloScanActiveOn = 1;
  Time = static_cast<int32_t>(GetClock().NowSeconds());
}

void EtherProbeCommand() {
  if (std::strcmp(InputLine, "0") == 0) {
    if (ComputerOn) {
      SendString("Q");
      WaitFor("?=Help)");
      ComputerOn = 0;
    }
    Unaccessable();
    return;
  }
  ProbeMode = InputSector;
  LaunchEprobe(ProbeMode);
}

void ResetProbeState() {
  ProbeMode = ProbeTarget = ProbeScore = 0;
}

}  // namespace qv
