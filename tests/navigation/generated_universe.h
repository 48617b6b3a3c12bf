#pragma once
// Generated universes shaped like the game's: a connected web of sectors with
// at most six warps each, some of them one-way, dead ends, ports of every
// class, percentages, quantities, notations, fighters and avoided sectors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

#include "database/sectors.h"

namespace qvgen {

struct UniverseSpec {
  int16_t sectors = 40;
  uint32_t seed = 1;
  double extra_edges = 1.0;  // extra random edges per sector
  double one_way = 0.15;     // share of extra edges that are one-way
  double dead_ends = 0.1;    // share of sectors kept out of the extra edges
  double avoided = 0.05;
  double unexplored = 0.2;  // share of sectors never seen ("une")
  double port = 0.6;        // share of seen sectors with a trading port
  double blank_percent = 0.2;
  double xxx_percent = 0.05;
  int fighters = 5;           // sectors with deployed fighters
  bool sorted_warps = false;  // warps in ascending order, as the game lists them
};

class Generator {
 public:
  explicit Generator(const UniverseSpec& spec) : spec_(spec), rng_(spec.seed) {}

  // Allocates the database for spec.sectors and fills it.
  bool Build() {
    qv::NumSectors = spec_.sectors;
    if (!qv::AllocateArrays()) return false;
    qv::InitDatabaseRecords();
    const int n = spec_.sectors;
    std::vector<bool> dead_end(n + 1, false);
    for (int s = 1; s <= n; ++s) dead_end[s] = Chance(spec_.dead_ends);
    for (int s = 2; s <= n; ++s) Link(s, Pick(1, s - 1), false);
    int extra = static_cast<int>(spec_.extra_edges * n);
    for (int e = 0; e < extra; ++e) {
      int a = Pick(1, n), b = Pick(1, n);
      if (a == b || dead_end[a] || dead_end[b]) continue;
      Link(a, b, Chance(spec_.one_way));
    }
    for (int s = 1; s <= n; ++s) {
      int16_t* w = qv::Sectora[s].WarpTo;
      int count = qv::WarpCount(static_cast<int16_t>(s));
      if (spec_.sorted_warps) {
        std::sort(w, w + count);
      } else {
        std::shuffle(w, w + count, rng_);
      }
      Contents(s);
    }
    for (int f = 0; f < spec_.fighters; ++f) {
      qv::SECTORS& r = qv::Sectors[Pick(1, n)];
      r.Fighters = static_cast<uint16_t>(Pick(1, 1500));
      r.Switch2 = static_cast<uint8_t>((r.Switch2 & ~3) | Pick(0, 2));
    }
    return true;
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

 private:
  static bool Lists(int a, int b) {
    for (int16_t w : qv::Sectora[a].WarpTo)
      if (w == b) return true;
    return false;
  }

  static bool Add(int a, int b) {
    int count = qv::WarpCount(static_cast<int16_t>(a));
    if (count >= 6 || Lists(a, b)) return false;
    qv::Sectora[a].WarpTo[count] = static_cast<int16_t>(b);
    return true;
  }

  void Link(int a, int b, bool one_way) {
    if (one_way) {
      Add(a, b);
      return;
    }
    if (qv::WarpCount(static_cast<int16_t>(a)) >= 6 || qv::WarpCount(static_cast<int16_t>(b)) >= 6)
      return;
    Add(a, b);
    Add(b, a);
  }

  void Contents(int s) {
    qv::SECTORS& r = qv::Sectors[s];
    qv::SECTORA& q = qv::Sectora[s];
    if (Chance(spec_.unexplored)) {
      std::memcpy(r.PortType, "une", 4);
    } else {
      r.Switch |= qv::ExploredSw;
      int cls;
      if (Chance(spec_.port)) {
        cls = Pick(1, 8);
      } else {
        int k = Pick(0, 19);
        cls = k == 0 ? 0 : k == 1 ? 9 : 10;
      }
      std::memcpy(r.PortType, qv::PortClass[cls], 4);
      if (cls <= 9) {
        if (Chance(spec_.blank_percent)) {
          std::memcpy(r.Percentage, "   ", 4);
        } else if (Chance(spec_.xxx_percent)) {
          std::memcpy(r.Percentage, "xxx", 4);
        } else {
          for (int j = 0; j < 3; ++j) r.Percentage[j] = static_cast<char>('0' + Pick(0, 10));
        }
        if (!Chance(0.2))
          for (auto& v : q.Quantities) v = static_cast<uint16_t>(Pick(0, 3000));
      }
    }
    if (Chance(spec_.avoided)) r.Switch |= qv::AvoidedSw;
    if (Chance(0.03)) r.Switch |= qv::BustedSw;
    if (Chance(0.03)) r.Switch |= qv::MergedSw;
    if (Chance(0.1)) std::memcpy(r.Notation, Chance(0.5) ? "Pm " : " x1", 4);
    r.Counter = static_cast<int8_t>(Chance(0.1) ? 1 : 0);
  }

  UniverseSpec spec_;
  std::mt19937 rng_;
};

inline bool GenerateUniverse(const UniverseSpec& spec) {
  return Generator(spec).Build();
}

// The universe the navigation benchmark measures: six warps or fewer per
// sector, some one-way, all explored, ports of every class, fighters in one
// sector of fifty.
inline UniverseSpec GameLikeUniverse(int16_t sectors, uint32_t seed) {
  UniverseSpec spec;
  spec.sectors = sectors;
  spec.seed = seed;
  spec.extra_edges = 0.7;
  spec.one_way = 0.12;
  spec.dead_ends = 0.05;
  spec.avoided = 0.002;
  spec.unexplored = 0;
  spec.port = 0.55;
  spec.fighters = sectors / 50;
  spec.sorted_warps = true;
  return spec;
}

}  // namespace qvgen
