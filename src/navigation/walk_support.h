#pragma once
// Small pieces shared by the walks over the warp graph.
#include <cstdint>

#include "database/sectors.h"
#include "navigation/search_state.h"
#include "platform/console.h"

namespace qv {

// Looks at the keyboard every few steps of a walk (the first step included);
// once ESC has been read it keeps saying so.
class EscapeTicker {
 public:
  bool Escape() {
    if (escaped_) return true;
    if ((steps_++ & kInterval) == 0) escaped_ = EscapeWaiting();
    return escaped_;
  }
  bool escaped() const { return escaped_; }

 private:
  static constexpr uint32_t kInterval = 2047;  // a few microseconds of walking
  uint32_t steps_ = 0;
  bool escaped_ = false;
};

// Calls f(w) for each warp w of sector s in slot order, up to the first entry
// that is not positive (warp values beyond the universe are passed over).
template <typename F>
inline void ForEachWarp(int16_t s, F&& f) {
  const int16_t* warps = Sectora[s].WarpTo;
  for (int k = 0; k < MaxWarps && warps[k] > 0; ++k)
    if (warps[k] <= NumSectors) f(warps[k]);
}

// True when one of the seven warp slots of from holds to.
inline bool ListsWarp(int16_t from, int16_t to) {
  for (int16_t w : Sectora[from].WarpTo)
    if (w == to) return true;
  return false;
}

// True when to is among the warps of from, up to the end of its list.
inline bool WarpsInto(int16_t from, int16_t to) {
  const int16_t* warps = Sectora[from].WarpTo;
  for (int k = 0; k < MaxWarps && warps[k] > 0; ++k)
    if (warps[k] == to) return true;
  return false;
}

// Moves the cursor to a cell of the screen; false (and no move) when the row
// lies below the screen.
inline bool MoveTo(int col, int row) {
  if (row > kScreenRows || col > kScreenCols) return false;
  Con().GotoXY(col, row);
  return true;
}

}  // namespace qv
