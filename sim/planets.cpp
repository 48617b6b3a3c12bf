#include "sim/planets.h"

#include <algorithm>

namespace qv::sim {

int PlanetNumber(const Universe& u, int sector, size_t index) {
  int number = 0;
  for (int s = 1; s < sector; ++s) number += static_cast<int>(u.at(s).planets.size());
  return number + static_cast<int>(index) + 1;
}

PlanetRef FindPlanet(const Universe& u, int number) {
  if (number < 1) return {};
  for (int s = 1; s <= u.size; ++s) {
    const size_t n = u.at(s).planets.size();
    if (static_cast<size_t>(number) <= n) return {s, static_cast<size_t>(number - 1)};
    number -= static_cast<int>(n);
  }
  return {};
}

int ColonistsPerUnit(char planet_class, int product) {
  // Fuel Ore, Organics, Equipment.
  struct Ratio {
    char planet_class;
    int per_unit[kProducts];
  };
  static constexpr Ratio kRatios[] = {
      {'M', {3, 7, 13}},     {'K', {2, 100, 500}}, {'O', {20, 2, 100}}, {'L', {2, 5, 20}},
      {'C', {50, 100, 500}}, {'H', {1, 0, 500}},   {'U', {0, 0, 0}},
  };
  for (const Ratio& r : kRatios)
    if (r.planet_class == planet_class) return r.per_unit[product];
  return 0;
}

void ProduceOnPlanets(Universe& u, int days) {
  for (int s = 1; s <= u.size; ++s) {
    for (Planet& p : u.at(s).planets) {
      for (int k = 0; k < kProducts; ++k) {
        const int per_unit = ColonistsPerUnit(p.planet_class, k);
        if (per_unit == 0) continue;
        const int64_t made = int64_t{p.colonists[k]} / per_unit * days;
        p.product[k] =
            static_cast<int32_t>(std::min<int64_t>(p.product[k] + made, kPlanetProductMax));
      }
    }
  }
}

}  // namespace qv::sim
