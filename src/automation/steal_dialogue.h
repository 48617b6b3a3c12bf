#pragma once
// The pieces the steal, rob and quash dialogues share: docking for a
// robbery, the rob/steal menu, busts, and the words after a cycle.
#include <cstdint>
#include <string>

namespace qv {

// Why the last steal or robbery dialogue ended.
enum class StealStop : int16_t {
  kNone,            // it went through
  kEsc,             // ESC, or the line closed
  kNoTurns,         // no turns left to dock
  kNoPort,          // no port in the sector
  kNotOffered,      // the port asked nothing about the cargo
  kNotSold,         // the port broke off every sale
  kNoRobbing,       // the port offered no robbery, the game went back to its prompt
  kNothingToSteal,  // the port let nothing be stolen
  kBusted,          // caught
};

struct StealReport {
  StealStop stop = StealStop::kNone;
  bool sold = false;  // the cycle's sale completed
};
inline StealReport LastSteal;

// Notes why the dialogue ended; always 0.
int16_t StealEnded(StealStop stop);
// Sends keys ("P T" or "P R") and reads the turns left into CurrTurn. False
// (LastSteal says why) when the game did not dock.
bool RequestPort(const char* keys);
// Answers the display's "[Pause]" and the rob/steal menu with key. False
// when the game went back to its prompt or on ESC.
bool ChooseRobMenu(const char* key);
// Marks the port of sector busted; always 0.
int16_t Bust(int16_t sector);
// Waits for the end of the game's command prompt; false on ESC.
bool AwaitPrompt();
// Shows text in color and waits ms; true when ESC was pressed.
bool EscWindow(const char* color, const char* text, int ms);
// A line of the program's own at the start of a line.
void SayAtPrompt(const std::string& text);
const char* StealWords(StealStop stop);

}  // namespace qv
