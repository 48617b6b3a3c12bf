/*
 * Supplies the steps from which the planet commands build their cycles: checks on stored sectors,
 * menu choices, moves, transfers and closing reports. A command checks OnAPlanet, asks its
 * choices, then repeats moves and Transfer calls, with StopAfterCycle at the end of each round and
 * EndCycles after the last. The helpers talk to the game by sending keys and then waiting for its
 * text, so each must consume the prompt it ends on before the next one sends. A closed line is
 * treated like ESC, which ends the loops.
 */
#include "automation/planet_cycle.h"

#include <cstdio>
#include <cstring>

#include "automation/trade.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/screen_output.h"
#include "sound/bugle.h"

namespace qv::planet {

namespace {

// A sector that is not stored yields an empty class, so callers need no range check of their own.
const char* ClassOf(int16_t sector) {
  return IsStoredSector(sector) ? Sectors[sector].PortType : "";
}

}  // namespace

bool HasFighters(int16_t sector) {
  return IsStoredSector(sector) && Sectors[sector].Fighters != 0;
}

bool ClassIs(int16_t sector, const char* code) {
  return std::strcmp(ClassOf(sector), code) == 0;
}

bool Sells(int16_t sector, int product) {
  const char* c = ClassOf(sector);
  // The length test comes first so that product, 0 to 2, indexes within the code; "SBB" sells only
  // Fuel Ore.
  return std::strlen(c) == 3 && c[product] == 'S';
}

bool StarPort(int16_t sector) {
  return ClassIs(sector, "000") || ClassIs(sector, "999");
}

bool OnAPlanet() {
  SendString("D");
  // The two prompts differ in the case of "help" and in the "[D]", which is what tells the planet
  // from the command prompt.
  static constexpr TextSlot kPrompts[2] = {"?=help) [D]", "?=Help)"};
  if (LookForMany(kPrompts) == 1) return true;
  AnsiPrint("0;1;37m");
  ConWrite("\n\nLand on your planet first: the planet commands start on it.\n\n");
  AnsiPrint("0m");
  return false;
}

int ChooseDigit(int lo, int hi, bool (*allowed)(int digit)) {
  for (;;) {
    const int k = WaitKey();
    // Without the LineClosed test a dropped connection could keep this loop waiting for a digit.
    if (k == key::kEsc || LineClosed()) return -1;
    const int d = k - '0';
    if (d < lo || d > hi || (allowed != nullptr && !allowed(d))) continue;
    const char c = static_cast<char>(k);
    ConWrite(std::string_view(&c, 1));
    return d;
  }
}

int ChooseArea(const char* color, const char* question) {
  AnsiPrint(color);
  ConPrintf("\n\n%s \n", question);
  ConWrite("  1 - Fuel Ore\n  2 - Organics\n  3 - Equipment\n\n");
  return ChooseDigit(1, 3);
}

bool EscWithin2s(const std::string& text) {
  AnsiPrint("0;1;37m");
  ConWrite(text);
  Con().Flush();  // seen during the pause, not after it
  Delay(2000);
  AnsiPrint("0m");
  bool esc = false;
  int scan;
  // Empties the whole key buffer, so an ESC counts even when other keys were typed around it, and
  // none of them reaches a later question.
  while (Con().KeyPressed())
    if (ReadKeyFull(&scan) == key::kEsc) esc = true;
  return esc || LineClosed();
}

bool MoveTo(int16_t sector, int16_t use_twd, int16_t* at) {
  // A move that ESC cut short still waits for the game's prompt and counts as
  // made; the cycle stops there all the same.
  EscPressedOn = 0;
  if (!MoveToSector(sector, use_twd) || EscPressedOn) return false;
  *at = sector;
  return true;
}

void TypeNumber(long n) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", n);
  SendString(digits);
}

bool PlanetPrompt() {
  return WaitFor("?=help) [D]") != 0;
}

bool CitadelPrompt() {
  static constexpr TextSlot kEither[2] = {"(?=Help)", "(?=help)"};
  return LookForMany(kEither) != 0;
}

// The Enter after the number is typed ahead and accepts the amount the game offers, so the figure
// in the brackets is also the amount moved. For "want to take ([20] ...)" the result is 20.
long Transfer(const char* keys, long number, const char* verb, const char* prompt) {
  SendString(keys);
  if (number >= 0) TypeNumber(number);
  SendString("!");
  TextSlot ends[2] = {};
  std::snprintf(ends[0], sizeof ends[0], "want to %s", verb);
  std::snprintf(ends[1], sizeof ends[1], "%s", prompt);
  switch (LookForMany(ends)) {
    case 1:
      break;
    case 2:
      return kNoQuestion;
    default:
      return kFailed;
  }
  int32_t amount = 0;
  // Waiting for the prompt here leaves the game ready for the caller's next keys.
  if (!WaitFor("[") || !GetLong(&amount) || !WaitFor(prompt)) return kFailed;
  return amount;
}

bool StopAfterCycle(const char* what, int16_t cycles) {
  char window[96];
  std::snprintf(window, sizeof window, "\n\nPress ESC now to stop %s.  Cycles: %d \n", what,
                cycles);
  return EscWithin2s(window);
}

void EndCycles(int16_t cycles, const char* halt, int16_t at, const std::string& words) {
  // An early stop gets only the bugle, because HaltReport sounds it itself.
  if (cycles >= HaltCycle)
    HaltReport(halt);
  else
    Bugle();
  CurrSector = at;
  Summary(words);
}

void HaltReport(const std::string& text) {
  AnsiPrint("0;1;35m");
  ConWrite("\n" + text + "  \n");
  AnsiPrint("0m");
  Bugle();
}

const char* Why(const char* why) {
  return LineClosed() ? "the line closed" : why;
}

void Summary(const std::string& text) {
  if (Con().WhereX() != 1) ConWrite("\n");
  AnsiPrint("0;1;33m");
  // A text too long for one line is broken after its semicolon.
  const size_t cut = text.find("; ");
  // The cut keeps the semicolon on the first line and drops the space after it: "a; b" becomes
  // "a;" and "b".
  if (text.size() > static_cast<size_t>(kScreenCols - 1) && cut != std::string::npos)
    ConWrite(text.substr(0, cut + 1) + "\n" + text.substr(cut + 2) + "\n");
  else
    ConWrite(text + "\n");
  AnsiPrint("0m");
}

}  // namespace qv::planet
