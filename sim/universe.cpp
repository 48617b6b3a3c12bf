#include "sim/universe.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "sim/names.h"
#include "sim/rng.h"

namespace qv::sim {

namespace {

constexpr const char* kProductNames[kProducts] = {"Fuel Ore", "Organics", "Equipment"};
constexpr const char* kClassLetters[10] = {"",    "BBS", "BSB", "SBB", "SSB",
                                           "SBS", "BSS", "SSS", "BBB", ""};
constexpr const char* kFedBeacon = "FedSpace, FedLaw Enforced";

// FedSpace as the real game lays it out: sector 1 warps to 2-7, and so on.
const std::vector<std::vector<int16_t>> kFedWarps = {
    {},        {2, 3, 4, 5, 6, 7}, {1, 3, 7, 8, 9, 10}, {1, 2, 4}, {1, 3, 5},
    {1, 4, 6}, {1, 5, 7},          {1, 2, 6, 8},        {2, 7},    {2, 10},
    {2, 9}};
// FedSpace sectors with warps out into the rest of the universe.
constexpr int16_t kFedExits[] = {4, 5, 6, 9, 10};

class Builder {
 public:
  Builder(uint64_t seed, int size) : rng_(seed), size_(static_cast<int16_t>(size)) {
    u_.seed = seed;
    u_.size = size_;
    u_.sectors.resize(size_ + 1);
  }

  Universe Build() {
    BuildFedSpace();
    ChooseWarpCounts();
    BuildSpanningTree();
    AddExtraWarps();
    for (auto& s : u_.sectors) std::sort(s.warps.begin(), s.warps.end());
    NameRegions();
    PlaceSpecialPorts();
    PlaceTradingPorts();
    PlacePlanetsAndHazards();
    return std::move(u_);
  }

 private:
  std::vector<int16_t>& Warps(int s) { return u_.sectors[s].warps; }
  bool Has(int s, int t) { return u_.at(s).WarpsTo(t); }
  bool Full(int s) { return Warps(s).size() >= static_cast<size_t>(kMaxWarps); }
  void Link(int s, int t) {
    Warps(s).push_back(static_cast<int16_t>(t));
    Warps(t).push_back(static_cast<int16_t>(s));
  }

  void BuildFedSpace() {
    for (int s = 1; s <= kFedSpaceLast; ++s) {
      u_.sectors[s].warps = kFedWarps[s];
      u_.sectors[s].region = 1;
      u_.sectors[s].beacon = kFedBeacon;
    }
  }

  // How many warps each sector outside FedSpace should end up with: dead ends
  // (one warp), corridors (two) and busier crossings up to six.
  void ChooseWarpCounts() {
    target_.assign(size_ + 1, 0);
    for (int s = kFedSpaceLast + 1; s <= size_; ++s) {
      int r = rng_.Range(1, 100);
      target_[s] = r <= 8 ? 1 : r <= 30 ? 2 : r <= 55 ? 3 : r <= 75 ? 4 : r <= 90 ? 5 : 6;
    }
  }

  // Two-way tree warps first: every sector can then reach every other one.
  void BuildSpanningTree() {
    order_.resize(size_ - kFedSpaceLast);
    std::iota(order_.begin(), order_.end(), static_cast<int16_t>(kFedSpaceLast + 1));
    for (size_t i = order_.size(); i > 1; --i) {
      std::swap(order_[i - 1], order_[rng_.Range(0, static_cast<int>(i) - 1)]);
    }
    position_.assign(size_ + 1, 0);
    for (size_t i = 0; i < order_.size(); ++i) position_[order_[i]] = static_cast<int>(i);

    std::vector<int16_t> parents(std::begin(kFedExits), std::end(kFedExits));
    for (int16_t s : order_) {
      int parent = ChooseParent(parents);
      Link(parent, s);
      if (target_[s] >= 2) parents.push_back(s);
    }
  }

  bool CanParent(int p) {
    if (p <= kFedSpaceLast) return Warps(p).size() < 4;
    return !Full(p) && static_cast<int>(Warps(p).size()) < std::max(target_[p], 2);
  }

  int ChooseParent(const std::vector<int16_t>& parents) {
    int n = static_cast<int>(parents.size());
    for (int attempt = 0; attempt < 24; ++attempt) {
      // Mostly attach near the newest sectors, which makes corridors and
      // clusters; sometimes anywhere.
      int lo = rng_.Chance(70) ? std::max(0, n - 8) : 0;
      int p = parents[rng_.Range(lo, n - 1)];
      if (CanParent(p)) return p;
    }
    for (int i = n - 1; i >= 0; --i) {
      if (CanParent(parents[i])) return parents[i];
    }
    for (int i = n - 1; i >= 0; --i) {
      if (!Full(parents[i])) return parents[i];
    }
    return parents.back();
  }

  void AddExtraWarps() {
    int n = static_cast<int>(order_.size());
    for (int16_t s : order_) {
      for (int attempt = 0; attempt < 30 && static_cast<int>(Warps(s).size()) < target_[s];
           ++attempt) {
        int t;
        if (rng_.Chance(75)) {
          int i = std::clamp(position_[s] + rng_.Range(-25, 25), 0, n - 1);
          t = order_[i];
        } else {
          t = order_[rng_.Range(0, n - 1)];
        }
        if (t == s || Has(s, t)) continue;
        bool one_way = rng_.Chance(12);
        if (one_way) {
          Warps(s).push_back(static_cast<int16_t>(t));
        } else if (target_[t] >= 2 && static_cast<int>(Warps(t).size()) < target_[t] &&
                   !Has(t, s)) {
          Link(s, t);
        }
      }
    }
  }

  void NameRegions() {
    u_.regions = {"uncharted space", "The Federation"};
    int count = std::min(NebulaCount(), size_ / 60);
    for (int r = 0; r < count; ++r) {
      u_.regions.push_back(NebulaName(r));
      int16_t region = static_cast<int16_t>(u_.regions.size() - 1);
      int start = rng_.Range(kFedSpaceLast + 1, size_);
      if (u_.sectors[start].region != 0) continue;
      int want = rng_.Range(12, 40);
      std::deque<int> queue{start};
      u_.sectors[start].region = region;
      int named = 1;
      while (!queue.empty() && named < want) {
        int s = queue.front();
        queue.pop_front();
        for (int t : Warps(s)) {
          if (t > kFedSpaceLast && u_.sectors[t].region == 0 && named < want) {
            u_.sectors[t].region = region;
            ++named;
            queue.push_back(t);
          }
        }
      }
    }
  }

  int FreeSector() {
    for (;;) {
      int s = rng_.Range(kFedSpaceLast + 1, size_);
      if (!u_.sectors[s].port.exists()) return s;
    }
  }

  void MakeSpecial(int s, int port_class, const char* name) {
    Port& p = u_.sectors[s].port;
    p.port_class = static_cast<int16_t>(port_class);
    p.name = name;
  }

  void PlaceSpecialPorts() {
    MakeSpecial(1, 0, "Sol");
    u_.class0[0] = 1;
    const char* names[] = {"Alpha Centauri", "Rylos"};
    for (int i = 1; i <= 2; ++i) {
      int s = FreeSector();
      MakeSpecial(s, 0, names[i - 1]);
      u_.class0[i] = static_cast<int16_t>(s);
    }
    int dock = FreeSector();
    MakeSpecial(dock, 9, "Stargate Alpha I");
    u_.sectors[dock].beacon = kFedBeacon;
    u_.stardock = static_cast<int16_t>(dock);
  }

  void PlaceTradingPorts() {
    constexpr int kClassWeights[9] = {0, 15, 15, 15, 12, 12, 12, 7, 12};
    for (int s = 2; s <= size_; ++s) {
      Port& p = u_.sectors[s].port;
      if (p.exists() || !rng_.Chance(s <= kFedSpaceLast ? 30 : 45)) continue;
      int r = rng_.Range(1, 100), c = 1;
      while (r > kClassWeights[c] && c < 8) r -= kClassWeights[c++];
      p.port_class = static_cast<int16_t>(c);
      p.name = PortName(rng_);
      bool worn = rng_.Chance(25);
      for (int k = 0; k < kProducts; ++k) {
        p.capacity[k] = rng_.Range(80, 300) * 10;
        p.quantity[k] = worn ? p.capacity[k] * rng_.Range(55, 100) / 100 : p.capacity[k];
        p.price_permille[k] = static_cast<int16_t>(rng_.Range(920, 1080));
      }
    }
  }

  void PlacePlanetsAndHazards() {
    u_.sectors[1].planets.push_back({'M', "Terra"});
    constexpr char kPlanetClasses[] = {'M', 'L', 'O', 'K', 'H', 'U', 'C'};
    for (int s = 2; s <= size_; ++s) {
      Sector& sec = u_.sectors[s];
      if (s > kFedSpaceLast && rng_.Chance(4)) {
        int n = rng_.Chance(25) ? 2 : 1;
        for (int i = 0; i < n; ++i) {
          sec.planets.push_back({kPlanetClasses[rng_.Range(0, 6)], PlanetName(rng_)});
        }
      }
      if (s > kFedSpaceLast && rng_.Chance(2)) sec.navhaz = static_cast<int16_t>(rng_.Range(1, 25));
    }
  }

  Rng rng_;
  int16_t size_;
  Universe u_;
  std::vector<int> target_;
  std::vector<int16_t> order_;
  std::vector<int> position_;
};

}  // namespace

const char* ProductName(int product) {
  return kProductNames[product];
}

const char* ClassLetters(int port_class) {
  return port_class >= 0 && port_class <= 9 ? kClassLetters[port_class] : "";
}

bool Port::Buys(int product) const {
  return trades_goods() && kClassLetters[port_class][product] == 'B';
}

int Port::Percent(int product) const {
  if (capacity[product] <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(quantity[product]) * 100 / capacity[product]);
}

bool Sector::WarpsTo(int sector) const {
  return std::find(warps.begin(), warps.end(), sector) != warps.end();
}

Universe GenerateUniverse(uint64_t seed, int size) {
  size = std::clamp(size, kMinSectors, kMaxSectors);
  return Builder(seed, size).Build();
}

}  // namespace qv::sim
