#include "sim/combat.h"

#include <algorithm>

namespace qv::sim {

WaveResult Wave(int32_t sent, int32_t enemy, int odds_tenths) {
  WaveResult r;
  if (sent <= 0 || enemy <= 0 || odds_tenths <= 0) return r;
  const int64_t reach = int64_t{sent} * odds_tenths / 10;
  r.destroyed = static_cast<int32_t>(std::min<int64_t>(enemy, reach));
  if (r.destroyed < enemy) {
    r.lost = sent;
  } else {
    // The fighters it took, rounded up.
    r.lost = static_cast<int32_t>(
        std::min<int64_t>(sent, (int64_t{r.destroyed} * 10 + odds_tenths - 1) / odds_tenths));
  }
  return r;
}

}  // namespace qv::sim
