#include "sim/clock.h"

#include <ctime>

namespace qv::sim {

int64_t SystemGameClock::Now() {
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace qv::sim
