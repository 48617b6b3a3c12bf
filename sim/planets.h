#pragma once
// Planets: registry numbers, what a production area makes in a day, and what a
// citadel allows. Nothing here prints.
#include <cstdint>

#include "sim/universe.h"

namespace qv::sim {

// A planet by its place in its sector's list.
struct PlanetRef {
  int sector = 0;  // 0: no such planet
  size_t index = 0;
};

// Registry numbers count the planets in sector order from 1 (Terra, in
// sector 1, is planet 1).
int PlanetNumber(const Universe& u, int sector, size_t index);
PlanetRef FindPlanet(const Universe& u, int number);

// Colonists (in thousands) that make one unit of the product in a day on a
// planet of the class; 0 when the class cannot make it.
int ColonistsPerUnit(char planet_class, int product);
// The most of each product a planet keeps.
constexpr int32_t kPlanetProductMax = 100000;
// The most colonists (thousands) a production area holds.
constexpr int32_t kAreaColonistsMax = 100000;
// The citadel level whose generator holds shields, and the most it holds.
constexpr int16_t kShieldCitadelLevel = 5;
constexpr int32_t kPlanetShieldsMax = 50000;

// The products of `days` days on every planet.
void ProduceOnPlanets(Universe& u, int days);

}  // namespace qv::sim
