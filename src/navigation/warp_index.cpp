#include "navigation/warp_index.h"

#include <algorithm>
#include <cstring>

#include "navigation/walk_support.h"

namespace qv {

namespace {

using Slots = std::array<int16_t, MaxWarps>;

void AddLink(WarpIndex& index, int16_t a, int16_t b) {
  Slots& l = index.links[a];
  uint8_t& n = index.link_count[a];
  if (std::find(l.begin(), l.begin() + n, b) != l.begin() + n) return;
  if (n < MaxWarps) l[n++] = b;
}

void Build(WarpIndex& index) {
  index.out_first.assign(NumSectors + 2, 0);
  index.out.clear();
  for (int16_t u = 1; u <= NumSectors; ++u) {
    index.out_first[u] = static_cast<int>(index.out.size());
    ForEachWarp(u, [&](int16_t w) { index.out.push_back(w); });
  }
  index.out_first[NumSectors + 1] = static_cast<int>(index.out.size());
  index.into_first.assign(NumSectors + 2, 0);
  for (int16_t u = 1; u <= NumSectors; ++u)
    ForEachWarp(u, [&](int16_t w) { ++index.into_first[w + 1]; });
  for (int16_t v = 1; v <= NumSectors + 1; ++v) index.into_first[v] += index.into_first[v - 1];
  index.into.assign(index.into_first[NumSectors + 1], 0);
  std::vector<int> fill(index.into_first.begin(), index.into_first.end() - 1);
  for (int16_t u = 1; u <= NumSectors; ++u)
    ForEachWarp(u, [&](int16_t w) { index.into[fill[w]++] = u; });
  index.links.assign(NumSectors + 1, Slots{});
  index.link_count.assign(NumSectors + 1, 0);
  for (int16_t w = 1; w <= NumSectors; ++w)
    ForEachWarp(w, [&](int16_t x) {
      if (x != w && ListsWarp(x, w)) AddLink(index, w, x), AddLink(index, x, w);
    });
}

}  // namespace

const WarpIndex& CurrentWarpIndex() {
  static WarpIndex index;
  static std::vector<Slots> built_for;  // the warps the index was built for
  bool same = built_for.size() == static_cast<size_t>(NumSectors) + 1;
  for (int16_t s = 1; same && s <= NumSectors; ++s)
    same = std::memcmp(built_for[s].data(), Sectora[s].WarpTo, sizeof(Slots)) == 0;
  if (same) return index;
  built_for.assign(NumSectors + 1, Slots{});
  for (int16_t s = 1; s <= NumSectors; ++s)
    std::copy(Sectora[s].WarpTo, Sectora[s].WarpTo + MaxWarps, built_for[s].begin());
  Build(index);
  ++index.generation;
  return index;
}

}  // namespace qv
