#pragma once
// Indexes of the warp graph for the pair searches, kept from one search to
// the next and built again when a sector's warps have changed.
#include <array>
#include <cstdint>
#include <vector>

#include "database/sectors.h"

namespace qv {

struct WarpIndex {
  uint64_t generation = 0;  // one more each time the warps change
  // The warps of u as ForEachWarp gives them: out[out_first[u] .. out_first[u + 1]).
  std::vector<int> out_first;
  std::vector<int16_t> out;
  // Sectors warping into v: into[into_first[v] .. into_first[v + 1]).
  std::vector<int> into_first;
  std::vector<int16_t> into;
  // Warps that lead back: links[w][0 .. link_count[w]) are the sectors x such
  // that one of w and x warps to the other and is listed back by it (so x is
  // among the slots of w: seven at most).
  std::vector<std::array<int16_t, MaxWarps>> links;
  std::vector<uint8_t> link_count;
};

// The indexes for the warps as they are now.
const WarpIndex& CurrentWarpIndex();

}  // namespace qv
