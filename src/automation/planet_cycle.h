#pragma once
// What the planet cycles share: the facts they check about sectors, the
// player's choices, the two-second window after each leg, the words at the end.
#include <cstdint>
#include <string>

namespace qv::planet {

bool HasFighters(int16_t sector);
bool ClassIs(int16_t sector, const char* code);
// The port of sector sells product (0 Fuel Ore .. 2 Equipment).
bool Sells(int16_t sector, int product);
bool StarPort(int16_t sector);  // class 0 or class 9

// The player is at the planet prompt: "D" redisplays the planet there (and
// only the sector at the command prompt, where the planet-leaving key would
// quit or land). False, said to the player, when not on a planet.
bool OnAPlanet();
// Reads keys with echo until a digit from lo to hi that allowed() accepts;
// -1 on ESC.
int ChooseDigit(int lo, int hi, bool (*allowed)(int digit) = nullptr);
// The three production areas as a menu under its question, and the choice; -1 on ESC.
int ChooseArea(const char* color, const char* question);

// Prints text in white, gives the player two seconds; true when ESC came.
bool EscWithin2s(const std::string& text);
// MoveToSector, and where the ship is afterwards into *at when it moved.
bool MoveTo(int16_t sector, int16_t use_twd, int16_t* at);
// Types n (no Enter).
void TypeNumber(long n);
// "?=help) [D]": the planet prompt; false when it did not come.
bool PlanetPrompt();
// The citadel prompt after a transfer, in either case of "(?=Help)".
bool CitadelPrompt();
// Sends keys, then number (unless it is negative) and Enter, and reads the
// amount in the brackets of the game's "want to <verb> ([n] ...)" question
// before prompt comes. The amount, kNoQuestion when the prompt came without
// the question, kFailed when the prompt did not come.
inline constexpr long kNoQuestion = -1;
inline constexpr long kFailed = -2;
long Transfer(const char* keys, long number, const char* verb, const char* prompt);

// After a cycle: its count, and two seconds in which ESC stops the command
// ("Press ESC now to stop <what>."); true on ESC.
bool StopAfterCycle(const char* what, int16_t cycles);
// The end of a cycle command: the halt report when the cycles are done, the
// bugle in any case (the player is needed), the ship's sector, the words.
void EndCycles(int16_t cycles, const char* halt, int16_t at, const std::string& words);
// The halt report in magenta and the bugle.
void HaltReport(const std::string& text);
// The reason a cycle stopped, the line's closing first.
const char* Why(const char* why);
// The command's last words: what it moved and why it stopped.
void Summary(const std::string& text);

}  // namespace qv::planet
