#include "navigation/paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/sectors.h"
#include "navigation/search_engine.h"
#include "navigation/search_state.h"
#include "navigation/sector_summary.h"
#include "navigation/walk_support.h"
#include "navigation/warp_index.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

// Both searches look for one sector, so the passes' depth-marked walks find
// it at the level of its distance along the shortest path whose hops come
// first in slot order. Breadth-first searches give the same: in the queue's
// order every sector is first reached along exactly that path.

namespace qv {

namespace {

constexpr int16_t kUnreachedHops = 0x7FFF;

void PrintLevel() {
  Con().GotoXY(34, 25);
  AnsiPrint("0;37m");
  ConPrintf("%2d", SearchLevel);
}

// Hops from start over warps, not entering avoided sectors (the start is
// always left); parents in first-reached order. False on ESC.
// With stop_at set, stops once that sector is reached.
bool HopsFrom(int16_t start, int limit, std::vector<int16_t>& hops, std::vector<int16_t>& parent,
              EscapeTicker& ticker, int16_t stop_at = 0) {
  hops.assign(NumSectors + 1, kUnreachedHops);
  parent.assign(NumSectors + 1, 0);
  if (!IsSector(start)) return true;
  std::vector<int16_t> queue{start};
  hops[start] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    if (ticker.Escape()) return false;
    int16_t u = queue[head];
    if (hops[u] >= limit) continue;
    ForEachWarp(u, [&](int16_t w) {
      if (hops[w] != kUnreachedHops || (Sectors[w].Switch & AvoidedSw)) return;
      hops[w] = static_cast<int16_t>(hops[u] + 1);
      parent[w] = u;
      queue.push_back(w);
    });
    if (stop_at != 0 && hops[stop_at] != kUnreachedHops) return true;
  }
  return true;
}

// Hops from every sector to target, where every sector entered after the first
// is not avoided (target included, unless the walk starts there).
bool HopsTo(int16_t target, int limit, std::vector<int16_t>& hops, EscapeTicker& ticker) {
  hops.assign(NumSectors + 1, kUnreachedHops);
  if (!IsSector(target)) return true;
  const WarpIndex& index = CurrentWarpIndex();
  const std::vector<int>& first = index.into_first;
  const std::vector<int16_t>& into = index.into;
  hops[target] = 0;
  if (Sectors[target].Switch & AvoidedSw) return true;
  std::vector<int16_t> queue{target};
  for (size_t head = 0; head < queue.size(); ++head) {
    if (ticker.Escape()) return false;
    int16_t v = queue[head];
    if (hops[v] >= limit) continue;
    for (int i = first[v]; i < first[v + 1]; ++i) {
      int16_t u = into[i];
      if (hops[u] != kUnreachedHops) continue;
      hops[u] = static_cast<int16_t>(hops[v] + 1);
      if (!(Sectors[u].Switch & AvoidedSw)) queue.push_back(u);
    }
  }
  return true;
}

// The path from f to the target taking, at each sector, the first warp that
// stays on a shortest path: the one the depth-marked walk meets first.
void PathToTarget(int16_t f, const std::vector<int16_t>& to_target) {
  int16_t v = f;
  for (int d = 0;; ++d) {
    ListSector[d] = v;
    if (to_target[v] == 0) return;
    int16_t next = 0;
    const int16_t* warps = Sectora[v].WarpTo;
    for (int k = 0; k < MaxWarps && warps[k] > 0 && next == 0; ++k) {
      int16_t w = warps[k];
      if (w <= NumSectors && !(Sectors[w].Switch & AvoidedSw) && to_target[w] == to_target[v] - 1)
        next = w;
    }
    v = next;
  }
}

// Hops of the inner search from the player's sector to f, at most MaxLevel;
// f itself may be avoided.
int16_t HopsToFighter(int16_t f, const std::vector<int16_t>& from_player) {
  if (f == InputSector && IsSector(f)) return 0;
  int best = from_player[f];
  if (Sectors[f].Switch & AvoidedSw) {
    best = kUnreachedHops;
    for (int16_t u = 1; u <= NumSectors; ++u) {
      if (from_player[u] == kUnreachedHops) continue;
      if (u != InputSector && (Sectors[u].Switch & AvoidedSw)) continue;
      if (WarpsInto(u, f)) best = std::min(best, from_player[u] + 1);
    }
  }
  return static_cast<int16_t>(std::min<int>(best, MaxLevel));
}

}  // namespace

int16_t GetDestSector() {
  if (DestSector != 0) return 1;
  Con().GotoXY(1, 23);
  AnsiPrint("1;31m");
  ConWrite("Enter the destination sector. ");
  AnsiPrint("1;37m");
  if (!GetInputLine(SectorDigits())) return 0;
  AnsiPrint("0m");
  const int n = std::atoi(InputLine);  // full width: 85536 is not 20000
  DestSector = static_cast<int16_t>(n >= 0 && n <= NumSectors ? n : -1);
  return DestSector >= 0 ? 1 : 0;
}

void DisplayInfo(int16_t sector) {
  if (sector == 0) {
    ConWrite("Sector  Type  Warps  MSL  Notes  Pcnts  Ftrs ");
    ConWrite("    F/O    Org  Equip");
    ConWrite("\r\n");
    return;
  }
  const SECTORS& s = Sectors[sector];
  if (AnsiOn) ConPrintf("%c[%s", 27, PortColor[SelectColor(sector)]);
  ConPrintf("%5d%7s", sector, s.PortType);
  AnsiPrint("0;32m");
  ConPrintf("%6d ", WarpCount(sector));
  AnsiPrint("1;34m");
  ConPrintf("%5s", (s.Switch & LaneSw) ? "Yes" : "   ");
  AnsiPrint("1;36m");
  ConPrintf("%6s ", s.Notation);
  AnsiPrint("1;35m");
  ConPrintf("%6s ", s.Percentage);
  AnsiPrint("1;31m");
  if (s.Fighters != 0) {
    ConPrintf("%6u%1c", unsigned{s.Fighters}, FighterScale[s.Switch2 & 3]);
  } else {
    ConPrintf("%7s", " ");
  }
  if (std::strncmp(s.Percentage, "   ", 3) != 0) {
    static constexpr const char* kColor[3] = {"1;32m", "1;33m", "1;35m"};
    for (int j = 0; j < 3; ++j) {
      AnsiPrint(kColor[j]);
      ConPrintf("%7u", unsigned{Sectora[sector].Quantities[j]});
    }
  }
  ConWrite("\r\n");
}

void ReportDestinationPath(int16_t depth) {
  for (int d = 0; d <= depth; ++d) GraphArray[d] = ListSector[d];
  ArrayIndex = static_cast<int16_t>(depth + 1);
  if (Command == 'd') {
    for (int r = 1; r <= depth; ++r) {
      Con().GotoXY(1, r + 1);
      AnsiPrint("0;35m");
      ConPrintf("%3d   ", r);
      DisplayInfo(ListSector[r]);
    }
  }
  ++NumFound;
}

void DestinationPasses(int16_t start) {
  std::vector<int16_t> hops, parent;
  EscapeTicker ticker;
  bool whole = HopsFrom(start, MaxLevel, hops, parent, ticker, DestSector);
  int16_t found_at =
      IsSector(DestSector) && DestSector != start ? hops[DestSector] : kUnreachedHops;
  do {
    ++SearchLevel;
    PrintLevel();
    if (!whole) {
      NumFound = MaxFound;
    } else if (SearchLevel == found_at) {
      for (int16_t d = found_at, s = DestSector; d >= 0; --d, s = parent[s]) ListSector[d] = s;
      ReportDestinationPath(found_at);
    }
  } while (NumFound < 1 && SearchLevel < 22);
}

void PreDestinationRecursive(int16_t start) {
  if (Command == 'd') {
    Con().ClrScr();
    if (!GetDestSector()) return;
    PrintSector(start);
    Con().GotoXY(1, 1);
    AnsiPrint("1;37m");
    ConWrite("Hops  ");
    DisplayInfo(0);
    AnsiPrint("0m");
  }
  Con().GotoXY(1, 25);
  AnsiPrint("0;37m");
  ConWrite("Press ESC to abort search. Level ");
  SearchLevel = 0;
  NumFound = 0;
  MaxFound = 1;
  MaxLevel = 22;
  ArrayIndex = 0;
  DestinationPasses(start);
  NoInfoMsg();
}

void ReportFighterSector(int16_t f, int16_t depth, int16_t hops) {
  int c = (NumFound % MaxCol) * DisplayWidth + 1;
  Con().GotoXY(c, 1);
  AnsiPrint("1;32m");
  ConPrintf("%2d ", hops);
  AnsiPrint("1;37m");
  ConWrite("Hops");
  Con().GotoXY(c, 2);
  ConWrite(" to");
  AnsiPrint(PortColor[SelectColor(f)]);
  ConPrintf("%4d", f);
  for (int r = 0; r <= depth; ++r) {
    if (!MoveTo(c, 4 + r)) break;
    DisplaySector(ListSector[r]);
  }
  ArrayIndex = static_cast<int16_t>(NumFound % MaxCol);
  GraphArray[ArrayIndex] = f;
  ++ArrayIndex;
  ++NumFound;
}

void FighterPasses() {
  std::vector<int16_t> fighters;
  for (int16_t s = 1; s <= NumSectors; ++s)
    if (Sectors[s].Fighters != 0) fighters.push_back(s);
  std::vector<int16_t> to_final, from_player, parent;
  EscapeTicker ticker;
  bool whole = MaxFound == 0 || (HopsTo(FinalSector, MaxLevel, to_final, ticker) &&
                                 HopsFrom(InputSector, MaxLevel, from_player, parent, ticker));
  while (NumFound < MaxFound && SearchLevel < MaxLevel) {
    ++SearchLevel;
    PrintLevel();
    if (!whole) NumFound = MaxFound;
    for (int16_t f : fighters) {
      if (NumFound >= MaxFound) break;
      if (to_final[f] != SearchLevel) continue;
      PathToTarget(f, to_final);
      SearchLevel2 = -1;
      DestSector = f;
      Sectors[f].Switch2 |= PrintedSw;
      if (ticker.Escape()) {
        NumFound = MaxFound;
        break;
      }
      const int16_t hops = HopsToFighter(f, from_player);
      SearchLevel2 = MaxLevel;
      ReportFighterSector(f, SearchLevel, hops);
    }
  }
}

void PreFighterRecursive() {
  Con().ClrScr();
  if (!GetDestSector()) return;
  Con().GotoXY(1, 25);
  AnsiPrint("0;37m");
  ConWrite("Press ESC to abort search. Level ");
  PrintSector(InputSector);
  ClearFlag();
  SearchLevel = -1;
  NumFound = 0;
  int16_t fighters = 0;
  for (int16_t s = 1; s <= NumSectors; ++s)
    if (Sectors[s].Fighters != 0) ++fighters;
  MaxFound = std::min(fighters, MaxCol);
  MaxLevel = 20;
  FinalSector = DestSector;
  ArrayIndex = 0;
  FighterPasses();
  NoInfoMsg();
}

}  // namespace qv
