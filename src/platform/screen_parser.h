#pragma once
// Classifies the bytes a host sends to the screen: printable bytes, C0
// controls, and finished ESC and CSI sequences with their parameters. It keeps
// no text and never allocates; what the bytes mean is the dispatcher's affair.
#include <cstdint>

namespace qv {

// One finished ESC or CSI sequence.
struct ScreenSequence {
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxValue = 9999;

  uint8_t final = 0;         // the final byte
  uint8_t marker = 0;        // CSI private marker '<', '=', '>' or '?', else 0
  uint8_t intermediate = 0;  // the last intermediate byte (0x20-0x2F), else 0
  int count = 0;             // parameters kept (extra ones are dropped)
  uint16_t params[kMaxParams] = {};

  // Parameter i, or fallback when it is absent or empty (written as 0).
  int Param(int i, int fallback) const {
    return i < count && params[i] != 0 ? params[i] : fallback;
  }
  // Parameter i as written, 0 when absent.
  int Raw(int i) const { return i < count ? params[i] : 0; }
};

class ScreenParser {
 public:
  enum class Action : uint8_t { kNone, kPrint, kControl, kEscape, kCsi };

  // Feeds one byte. kPrint and kControl concern that byte; kEscape and kCsi
  // mean sequence() now holds the sequence the byte finished.
  Action Feed(uint8_t byte);
  const ScreenSequence& sequence() const { return seq_; }
  // No sequence is open: a byte of 0x20 or above is text.
  bool InGround() const { return state_ == State::kGround; }
  // Back to the ground state, dropping any partial sequence.
  void Reset() { state_ = State::kGround; }

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,
    kEscapeIntermediate,
    kCsiParam,
    kCsiIgnore,
    kString
  };
  // Control strings (OSC, DCS, ...) longer than this end by themselves, so an
  // unterminated one cannot hide the text that follows for long.
  static constexpr int kMaxString = 512;

  Action Ground(uint8_t byte);
  Action InEscape(uint8_t byte);
  Action InCsi(uint8_t byte);
  bool Interrupts(uint8_t byte, Action* action);
  Action InString(uint8_t byte);
  void Begin();
  void Digit(uint8_t byte);
  void NextParam();

  State state_ = State::kGround;
  bool param_open_ = false;  // a parameter position has begun
  bool overflow_ = false;    // more parameters than kMaxParams were given
  int string_len_ = 0;
  ScreenSequence seq_;
};

}  // namespace qv
