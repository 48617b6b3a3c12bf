#include "navigation/one_way_warps.h"

#include "database/sectors.h"

namespace qv {

namespace {

bool ListsSector(const int16_t* warps, int16_t s) {
  for (int i = 0; i < MaxWarps && warps[i] != 0; ++i)
    if (warps[i] == s) return true;
  return false;
}

}  // namespace

void InitOneWays() {
  for (int16_t s = 1; s <= NumSectors; ++s) {
    const int16_t* warps = Sectora[s].WarpTo;
    for (int i = 0; i < MaxWarps && warps[i] > 0; ++i) {
      int16_t t = warps[i];
      if (t > NumSectors) continue;
      int16_t* back = Sectora[t].WarpTo;
      if (ListsSector(back, s)) continue;
      int slot = MaxWarps - 1;
      while (slot > 0 && back[slot] < 0) --slot;
      if (back[slot] == 0) back[slot] = static_cast<int16_t>(-s);
    }
  }
  for (int16_t s = 1; s <= NumSectors; ++s) {
    int8_t n = 0;
    for (int16_t w : Sectora[s].WarpTo)
      if (w != 0) ++n;
    Sectors[s].Counter = n;
  }
}

void UndoOneWays() {
  for (int16_t s = 1; s <= NumSectors; ++s) {
    Sectors[s].Counter = 0;
    int16_t* warps = Sectora[s].WarpTo;
    for (int slot = MaxWarps - 1; slot >= 0 && warps[slot] < 0; --slot) warps[slot] = 0;
  }
}

}  // namespace qv
