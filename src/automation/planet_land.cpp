// Leaving the home planet and landing on it again.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "automation/planet_cycle.h"
#include "automation/planet_ops.h"
#include "automation/trade.h"
#include "session/game_state.h"

namespace qv {

namespace {

// A planet's name as the game wrote it on a line, blanks dropped, cut at its
// citadel level and to the field.
void NameFromLine(char (&field)[kPlanetNameField], const char* line) {
  char name[MaxInputLine];
  std::snprintf(name, sizeof name, "%s", line);
  if (char* cut = std::strstr(name, "Level")) *cut = '\0';
  if (char* cut = std::strstr(name, "None")) *cut = '\0';
  const size_t n = std::min(std::strlen(name), sizeof field - 1);
  std::memcpy(field, name, n);
  field[n] = '\0';
}

// A landing-list entry names the home planet: the same name, or the name with
// an owner's or a note's text after it ("HomeBase[JoTester]").
bool NamesHomePlanet(const char* entry) {
  const size_t n = std::strlen(PlanetName);
  if (n == 0 || std::strncmp(entry, PlanetName, n) != 0) return false;
  const unsigned char after = static_cast<unsigned char>(entry[n]);
  return after == '\0' || !std::isalnum(after);
}

// Step 2: the registry number of the home planet from the game's list, which
// ends at "which planet". 0 when the list does not name it.
int16_t FindInList() {
  static constexpr TextSlot kEntryOrEnd[2] = {"<", "which planet"};
  for (;;) {
    if (LookForMany(kEntryOrEnd) != 1) return 0;
    int16_t number = 0;
    char line[MaxInputLine];
    if (!GetNumber(&number) || !GetStringEOL(line)) return 0;
    NameFromLine(NextPlanet, line);
    if (number > 0 && NamesHomePlanet(NextPlanet)) {
      WaitFor("which planet");
      return number;
    }
  }
}

}  // namespace

int16_t LeavePlanet() {
  char quit[2] = {QuitChar, '\0'};
  SendString(quit);
  // The name is read at every leave: a planet of another name (or in another
  // sector) than the one last landed on is found again in the landing list.
  static constexpr TextSlot kLeft[2] = {"Blasting off from ", "?=Help)"};
  switch (LookForMany(kLeft)) {
    case 1:
      break;
    case 2:  // left without the name
      return 1;
    default:
      return 0;
  }
  char line[MaxInputLine];
  if (!GetStringEOL(line)) return 0;
  char name[kPlanetNameField];
  NameFromLine(name, line);
  if (std::strcmp(name, PlanetName) != 0 || OnPlanetSector != CurrSector) OnPlanetNumber = 0;
  std::memcpy(PlanetName, name, sizeof name);
  return WaitFor("?=Help)");
}

int16_t LandOnPlanet() {
  SendString("L");
  // One planet: the game lands at once. Several: a list to choose from.
  static constexpr TextSlot kLanded[3] = {"(?=help) [D]", "Planet Name", "isn't a planet"};
  switch (LookForMany(kLanded)) {
    case 1:
      return 1;
    case 2:
      break;
    default:
      return 0;
  }
  if (OnPlanetNumber == 0 || OnPlanetSector != CurrSector) {
    OnPlanetNumber = FindInList();
    OnPlanetSector = CurrSector;
    if (OnPlanetNumber == 0) {
      SendString("Q");  // the list does not name it: abort the landing
      WaitFor("?=Help)");
      return 0;
    }
  } else if (!WaitFor("which planet")) {
    return 0;
  }
  planet::TypeNumber(OnPlanetNumber);
  SendString("!");
  return planet::PlanetPrompt() ? 1 : 0;
}

}  // namespace qv
