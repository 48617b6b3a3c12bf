#pragma once
// Deterministic pseudo-random numbers for universe generation and port moods.
// Written out (SplitMix64) rather than taken from <random>, whose distributions
// differ between standard libraries: the same seed must give the same game
// everywhere.
#include <cstdint>

namespace qv::sim {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi] (inclusive); lo <= hi.
  int Range(int lo, int hi) {
    uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(Next() % span);
  }
  // True with probability percent / 100.
  bool Chance(int percent) { return Range(1, 100) <= percent; }

 private:
  uint64_t state_;
};

// A stable hash of a few numbers, for values that must not depend on the order
// in which things happen (a port's mood for one trade, say).
inline uint64_t Mix(uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  Rng r(a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull));
  r.Next();
  Rng s(r.Next() ^ (c * 0xC2B2AE3D27D4EB4Full) ^ (d * 0x165667B19E3779F9ull));
  return s.Next();
}

}  // namespace qv::sim
