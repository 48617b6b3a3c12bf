// Breadth-first searches over the database's warps: nearest unexplored
// sectors, nearest Federation port, shortest known path.
#include "navigation/explore_search.h"

#include <cstring>
#include <vector>

#include "database/sectors.h"
#include "navigation/search_state.h"

namespace qv {

namespace {

// Sectors expanded between two looks at the keyboard.
constexpr int kKeyLookEvery = 512;

// One pass's scratch: the sectors in the order reached, each one's parent and
// depth. Kept between searches so that a pass allocates nothing.
struct Pass {
  std::vector<int16_t> order, parent, depth;

  void Start(int16_t start) {
    const size_t n = static_cast<size_t>(NumSectors) + 1;
    order.clear();
    order.reserve(n);
    parent.assign(n, 0);
    depth.assign(n, -1);
    depth[start] = 0;
    order.push_back(start);
  }
  // Queues the warps of s that lead to sectors not reached yet and not avoided
  // (`allowed` is entered even when avoided).
  void Expand(int16_t s, int16_t allowed = 0) {
    const int16_t* warps = Sectora[s].WarpTo;
    for (int i = 0; i < MaxWarps && warps[i] != 0; ++i) {
      const int16_t w = warps[i];
      if (!IsStoredSector(w) || depth[w] >= 0) continue;
      if ((Sectors[w].Switch & AvoidedSw) && w != allowed) continue;
      depth[w] = static_cast<int16_t>(depth[s] + 1);
      parent[w] = s;
      order.push_back(w);
    }
  }
};

Pass pass;

bool IsStarPort(int16_t s) {
  return std::strcmp(Sectors[s].PortType, "000") == 0 ||
         std::strcmp(Sectors[s].PortType, "999") == 0;
}

// Walks the sectors level by level up to max_depth and collects, at the first
// level that has any, up to MaxCol sectors passing `wanted`. Returns the
// level found (0: none), or -1 on ESC.
template <typename Wanted>
int16_t NearestLevel(int16_t start, int16_t max_depth, Wanted wanted) {
  NumFound = 0;
  if (!IsStoredSector(start)) return 0;
  pass.Start(start);
  int16_t level = 0;
  for (size_t i = 0; i < pass.order.size(); ++i) {
    const int16_t s = pass.order[i];
    const int16_t d = pass.depth[s];
    if (level != 0 && d > level) break;
    if (d > 0 && wanted(s)) {
      level = d;
      if (NumFound < MaxCol && NumFound < kExploreFound) {
        Found[NumFound] = s;
        PreFound[NumFound] = pass.parent[s];
        ++NumFound;
      }
      continue;
    }
    if (i % kKeyLookEvery == kKeyLookEvery - 1 && EscapeWaiting()) {
      NumFound = 0;
      return -1;
    }
    if (level == 0 && d < max_depth) pass.Expand(s);
  }
  return level;
}

}  // namespace

bool ExploreSearch(int16_t start) {
  return NearestLevel(start, kExploreLevels,
                      [](int16_t s) { return (Sectors[s].Switch & ExploredSw) == 0; }) >= 0;
}

void PreStarPortRecursive(int16_t start) {
  if (NearestLevel(start, kExploreLevels, IsStarPort) > 0) FinalSector = Found[0];
}

int16_t KnownPath(int16_t start, int16_t dest, int16_t* path, int16_t max) {
  if (!IsStoredSector(start) || !IsStoredSector(dest) || start == dest) return 0;
  pass.Start(start);
  for (size_t i = 0; i < pass.order.size() && pass.depth[dest] < 0; ++i) {
    const int16_t s = pass.order[i];
    if (pass.depth[s] >= max) break;
    pass.Expand(s, dest);  // the destination may be avoided, the way to it not
  }
  const int16_t hops = pass.depth[dest];
  if (hops <= 0 || hops > max) return 0;
  for (int16_t s = dest, k = hops; k > 0; s = pass.parent[s]) path[--k] = s;
  return hops;
}

void HopCounts(int16_t start, int16_t* hops) {
  for (int16_t s = 0; s <= NumSectors; ++s) hops[s] = -1;
  if (!IsStoredSector(start)) return;
  std::vector<int16_t> queue{start};
  hops[start] = 0;
  for (size_t i = 0; i < queue.size(); ++i) {
    const int16_t s = queue[i];
    for (int k = 0; k < MaxWarps && Sectora[s].WarpTo[k] != 0; ++k) {
      const int16_t w = Sectora[s].WarpTo[k];
      if (!IsStoredSector(w) || hops[w] >= 0 || (Sectors[w].Switch & AvoidedSw)) continue;
      hops[w] = static_cast<int16_t>(hops[s] + 1);
      queue.push_back(w);
    }
  }
}

}  // namespace qv
