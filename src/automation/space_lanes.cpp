// The major space lanes: the routes between the class 0 ports and the class 9
// port, plotted with the game's course plotter.
#include <cstring>
#include <vector>

#include "automation/computer.h"
#include "automation/computer_text.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// A wait of the plotting gave up (ESC, or the line dropped): nothing more is
// sent, since the game may stand at any of its questions.
bool stopped = false;

// A never-visited sector learns the warp to the next sector of a route.
void LearnWarp(int16_t from, int16_t to) {
  if (from == to || std::strcmp(Sectors[from].PortType, "une") != 0) return;
  for (int16_t& slot : Sectora[from].WarpTo) {
    if (slot == to) return;
    if (slot == 0) {
      slot = to;
      return;
    }
  }
}

bool LanesKnown() {
  return LaneList[3] != 0 || (LaneList[1] != 0 && LaneList[2] != 0);
}

// The route after "is:", over as many lines as it takes: each line ending on
// '>' goes on on the next. A hop outside the universe or a line that is no
// route ends it. Warps are paired within the route, from its own first sector.
void ReadRoute(int16_t mark) {
  std::string line;
  std::vector<int16_t> hops;
  for (bool goes_on = true; goes_on;) {
    const ListingRead read = ReadListingLine(&line);
    if (read == ListingRead::kFailed) stopped = true;
    if (read != ListingRead::kLine || !ParseRouteLine(line, &hops, &goes_on)) break;
  }
  int16_t prev = hops.empty() ? int16_t{0} : hops[0];
  for (size_t i = 1; i < hops.size(); ++i) {
    const int16_t n = hops[i];
    if (n == 0) break;
    if (mark) Sectors[n].Switch |= LaneSw;
    if (IsSector(prev)) LearnWarp(prev, n);
    prev = n;
  }
}

// True when the first of the two phrases came; a give-up stops the plotting.
bool Came(const char* text, const char* instead) {
  const int16_t r = FirstOf(text, instead);
  if (r == 0) stopped = true;
  return r == 1;
}

// Every lane mark goes; the sectors avoided are counted.
int16_t ClearLanesCountAvoided() {
  int16_t count = 0;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    Sectors[n].Switch &= static_cast<uint8_t>(~LaneSw);
    if (Sectors[n].Switch & AvoidedSw) ++count;
  }
  return count;
}

// "V0": every question about the avoids is answered yes. True when one was,
// so that the game's list is empty now.
bool ClearGameAvoids() {
  SendString("V");
  TypeComputerSector(0);
  bool cleared = false;
  while (Came("voids?", "command")) {
    SendString("Y");
    cleared = true;
  }
  return cleared;
}

void RestoreGameAvoids() {
  for (int16_t n = 1; n <= NumSectors; ++n) {
    if (!(Sectors[n].Switch & AvoidedSw)) continue;
    SendString("V");
    TypeComputerSector(n);
  }
}

void PlotAll() {
  static constexpr int kPairs[8][2] = {{0, 3}, {3, 0}, {1, 3}, {3, 1},
                                       {2, 3}, {3, 2}, {1, 2}, {2, 1}};
  for (const auto& pair : kPairs) {
    if (stopped) return;
    UpdateLanePair(LaneList[pair[0]], LaneList[pair[1]], 1);
  }
}

bool AnnounceAndWait() {
  AnsiPrint("0;1;32m");
  ConWrite("\n\n\nThe next process will determine some or all of the Major Space Lanes ");
  AnsiPrint("1;37m");
  ConWrite("(MSL).");
  AnsiPrint("1;32m");
  ConWrite("\r\nIt takes less than a minute and is only done when necessary.  Do not interrupt.");
  AnsiPrint("1;37m");
  ConWrite("\n\nPress any key to continue. \n");
  AnsiPrint("0m");
  if (WaitKey() != key::kEsc) return true;
  ConWrite("\nThe lanes are not plotted now; they are when the next class 0 or 9 port is found.\n");
  return false;
}

void SayStopped(bool cleared) {
  AnsiPrint("1;33m");
  ConWrite("\n\nThe lanes were not finished; they are plotted again at the next prompt.\n");
  if (cleared) {
    ConWrite("The game's avoided sectors were cleared for the plots; set them again:");
    for (int16_t n = 1; n <= NumSectors; ++n)
      if (Sectors[n].Switch & AvoidedSw) ConPrintf(" %d", n);
    ConWrite("\n");
  }
  AnsiPrint("0m");
}

}  // namespace

int16_t UpdateLanePair(int16_t from, int16_t to, int16_t mark) {
  if (!IsSector(from) || !IsSector(to)) return 0;
  SendString("F");
  if (!Came("starting", "ommand")) return 0;
  TypeComputerSector(from);
  if (!Came("destination", "ommand")) return 0;
  TypeComputerSector(to);
  static constexpr TextSlot kPlotEnds[3] = {"is:", "Reload", "ommand"};
  Segment = LookForMany(kPlotEnds);
  switch (Segment) {
    case 0:
      stopped = true;
      break;
    case 1:
      ReadRoute(mark);
      if (!stopped && !WaitFor("ommand")) stopped = true;
      break;
    case 2:
      SendString("N");
      if (!WaitFor("ommand")) stopped = true;
      break;
    default:
      break;
  }
  return Segment;
}

void UpdateLanes() {
  if (!UpdateLanesOn || !LanesKnown()) return;
  if (!AnnounceAndWait()) {
    UpdateLanesOn = 0;
    return;
  }
  stopped = false;
  SendString("C");
  if (!WaitFor("Computer command")) return SayStopped(false);
  const bool cleared = ClearLanesCountAvoided() != 0 && ClearGameAvoids();
  PlotAll();
  if (stopped) return SayStopped(cleared);
  if (cleared) RestoreGameAvoids();
  LeaveComputer();
  UpdateLanesOn = 0;
}

}  // namespace qv
