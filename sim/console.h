#pragma once
// The dialogues' side of the player's line: keys with line ends folded into
// one Enter, the game's own echo, and the input fields of the game (text,
// numbers, yes/no) with their length limits and editing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/terminal.h"

namespace qv::sim {

// Thrown when the line closes under a dialogue; the session ends cleanly.
struct Hangup {};

constexpr int kEnter = '\r';
constexpr int kBackspace = 8;

class Console {
 public:
  explicit Console(Terminal& t) : t_(t) {}

  void Write(std::string_view s);
  // Starts a new line unless the cursor already stands at the start of one.
  void EndLine();
  bool at_line_start() const { return at_line_start_; }

  // The next key. CR, LF, CR LF and CR NUL are one Enter (kEnter); DEL is
  // kBackspace; terminal escape sequences (arrow keys) are dropped. Throws
  // Hangup when the line has closed.
  int Key();

  // A line of text up to max_len printable characters, echoed, with
  // backspace editing; further characters and control characters are not
  // taken. Ends at Enter (not echoed).
  std::string ReadText(size_t max_len);
  // Digits only, at most max_digits, echoed; Enter ends. nullopt when Enter
  // came with no digit (take the default).
  std::optional<int64_t> ReadNumber(int max_digits);
  // A Y/N answer, echoed as "Yes" or "No". Enter gives the default; any other
  // key counts as No.
  bool ReadYesNo(bool default_yes);

 private:
  int RawKey();

  Terminal& t_;
  int pending_ = -1;
  bool after_cr_ = false;
  bool at_line_start_ = true;
};

}  // namespace qv::sim
