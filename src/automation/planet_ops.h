#pragma once
// The planet cycles: round trips from the home planet (the one the player is
// on, in CurrSector) that carry colonists, product or shields to it, and the
// levelling of its population.
#include <cstdint>

#include "session/primitives.h"

namespace qv {

inline constexpr int kPlanetNameField = 36;  // 35 characters and a NUL

inline char PlanetName[kPlanetNameField] = "";  // the planet last left ("Blasting off from ")
inline char NextPlanet[kPlanetNameField] = "";  // a name read from a landing list
// The home planet's number, learnt from a landing list; 0 until one showed it.
// OnPlanetNumber itself lives with the game state.
inline int16_t OnPlanetSector = 0;  // the sector of the planet OnPlanetNumber names
inline int16_t ProductDock = 0;     // production area 1 to 3 chosen for /C
inline int16_t Shields = 0;         // shields bought or transferred
// What the last planet command did, for the words at its end.
struct PlanetTally {
  int16_t cycles = 0;
  int32_t colonists = 0;  // groups of colonists left on the home planet
  int32_t product = 0;    // holds of product left there
  int32_t shields = 0;    // shield points moved into its citadel
};
inline PlanetTally LastPlanetTally;

// Leaves the planet; 1 when the command prompt came back.
int16_t LeavePlanet();
// Lands on the home planet in the current sector; 1 when on it.
int16_t LandOnPlanet();

void Colonize(int16_t sector);         // /C
void BuyHeist(int16_t sector);         // /B and /H (Command tells which)
void PurchaseShields(int16_t sector);  // /P
void Hauling(int16_t dest_planet);     // /h: DestSector is the other planet's sector
void LevelPopulation();                // /L

void ResetPlanetState();

}  // namespace qv
