#pragma once
// The explore search (nearest unexplored sectors, /e), the star-port search
// (nearest class 0 or 9 port, for the planetary shields) and the shortest
// known path that the go-to follows. Each is one breadth-first pass over the
// database's warps that never enters an avoided sector.
#include <cstdint>

namespace qv {

// The unexplored sectors found at the nearest level, and for each the sector
// it is entered from; NumFound says how many (at most MaxCol).
inline constexpr int kExploreFound = 6;
inline int16_t Found[kExploreFound] = {};
inline int16_t PreFound[kExploreFound] = {};
// Levels the explore and star-port searches look through.
inline constexpr int16_t kExploreLevels = 20;

// The unexplored sectors nearest start, within 20 hops: Found, PreFound,
// NumFound. False when ESC stopped the search (NumFound is then 0).
bool ExploreSearch(int16_t start);
// The nearest class 0 or 9 port within 20 hops of start (start itself not
// counted) into FinalSector, NumFound > 0; NumFound 0 when there is none or
// ESC stopped the search.
void PreStarPortRecursive(int16_t start);
// The shortest known path from start to dest: the sectors after start, dest
// last, into path (room for max). Returns their count; 0 when dest is start,
// out of reach, or farther than max hops.
int16_t KnownPath(int16_t start, int16_t dest, int16_t* path, int16_t max);
// Hops from start to every sector (-1: not reached), for measurements and
// tests: a plain breadth-first pass over the same warps.
void HopCounts(int16_t start, int16_t* hops);

}  // namespace qv
