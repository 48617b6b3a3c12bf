#pragma once
// The universe of one game: sectors, their warps, ports and planets, and how a
// universe is generated from a seed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::sim {

enum Product { kFuelOre = 0, kOrganics = 1, kEquipment = 2 };
constexpr int kProducts = 3;
constexpr int kMaxWarps = 6;
constexpr int kMinSectors = 1000;
constexpr int kMaxSectors = 20000;
constexpr int kFedSpaceLast = 10;

// "Fuel Ore", "Organics", "Equipment".
const char* ProductName(int product);

// The port classes: 0 and 9 are the Federation's special ports (9 is the
// StarDock), 1 to 8 trade the three products; a letter per product, 'B' when
// the port buys it and 'S' when it sells it.
const char* ClassLetters(int port_class);  // "BBS" ... ; "" for 0 and 9
inline bool IsSpecialClass(int port_class) {
  return port_class == 0 || port_class == 9;
}

struct Port {
  int16_t port_class = -1;  // -1: no port
  std::string name;
  // Per product: the most the port trades in a day and what it has left now.
  std::array<int32_t, kProducts> capacity{};
  std::array<int32_t, kProducts> quantity{};
  // Per product price level in permille of the product's base price.
  std::array<int16_t, kProducts> price_permille{};
  bool docked_before = false;
  int32_t trades = 0;  // completed haggles, so that each one gets its own mood

  bool exists() const { return port_class >= 0; }
  bool trades_goods() const { return exists() && !IsSpecialClass(port_class); }
  bool Buys(int product) const;
  bool Sells(int product) const { return trades_goods() && !Buys(product); }
  int Percent(int product) const;  // quantity as a share of capacity, 0..100
};

struct Planet {
  char planet_class = 'M';
  std::string name;
  // The colony (sim/planets.h has its rules): the player's own planet or not,
  // colonists in thousands per production area, product on the planet, the
  // citadel's level (0: none) and the shield points of its generator.
  bool owned = false;
  std::array<int32_t, kProducts> colonists{};
  std::array<int32_t, kProducts> product{};
  int16_t citadel = 0;
  int32_t shields = 0;
};

struct Sector {
  int16_t region = 0;  // index into Universe::regions; 0 is uncharted space
  std::string beacon;
  Port port;
  std::vector<Planet> planets;
  std::vector<int16_t> warps;  // ascending, at most kMaxWarps
  int16_t navhaz = 0;          // percent

  bool WarpsTo(int sector) const;
};

struct Universe {
  uint64_t seed = 0;
  int16_t size = 0;
  std::vector<Sector> sectors;       // index 1..size; 0 unused
  std::vector<std::string> regions;  // 0 "uncharted space", 1 "The Federation", ...
  int16_t stardock = 0;
  std::array<int16_t, 3> class0{};  // sector 1 and the two other class 0 ports

  bool Valid(int sector) const { return sector >= 1 && sector <= size; }
  const Sector& at(int sector) const { return sectors[sector]; }
  Sector& at(int sector) { return sectors[sector]; }
  const std::string& RegionName(int sector) const { return regions[sectors[sector].region]; }
};

// Builds the universe for seed with size sectors (kMinSectors..kMaxSectors).
// Every sector can reach every other one; most warps are two-way.
Universe GenerateUniverse(uint64_t seed, int size);

}  // namespace qv::sim
