#pragma once
// The primitives every dialogue with the game is written in: receive one
// character, wait for texts, read numbers and words, send keys, read the
// player's input. ESC (or the line closing) makes every reader give up.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/console.h"
#include "serial/async.h"

namespace qv {

inline constexpr int MaxInputLine = 64;
inline constexpr int kTextSlot = 20;  // a text-list slot: up to 19 characters and a NUL
using TextSlot = char[kTextSlot];

inline char ModemData = 0;
inline char KbData = 0;
inline char InputLine[MaxInputLine] = {};
inline int16_t TWAnsiOn = 0;
inline std::FILE* CaptureFile = nullptr;
inline std::FILE* AssistFile = nullptr;
inline std::FILE* ViewFile = nullptr;
inline int16_t Port = 0;
inline int16_t AnsiOn = 1;
// Seconds a reader waits while nothing comes from the line before it gives up
// as on ESC (0: it waits for good). A run-time option, set by the options
// (database/run_options.h lists it); the options screen and the files do not
// hold it yet.
inline int16_t ReadTimeout = 30;

// Set when a reader gave up because the player pressed ESC. A dialogue that
// goes on past a reader's failure (a move still waits for its prompt) clears
// it first and looks at it afterwards.
inline int16_t EscPressedOn = 0;

// One character from the line: shown, stored in the scroll-back, written to the
// open output files. 1 for an ordinary character, 0 for none, for each part of
// an escape sequence and after a ring overflow. Pumps the line when the ring
// is empty; never looks at the keyboard and never waits: an escape sequence
// still unfinished when the ring runs dry goes on at the next call.
int16_t AsyncReceive(char* c);
// An escape sequence from the BBS has begun and not ended: the next
// characters belong to it.
bool InEscapeSequence();

// How a Receiver treats the keyboard and a line with nothing waiting.
enum class Pull : uint8_t {
  kReader,    // waits for a character; ESC or a closed line gives up
  kWaitFor,   // the same, and Enter sends a carriage return to the game
  kMainLoop,  // never waits: stops at an empty line and when the keyboard is due
};

// Characters of line input between two looks at the keyboard; a look also
// comes whenever the line has nothing waiting. A look takes one key.
inline constexpr int kKeyLookChars = 16384;
// The most characters a Receiver takes before it settles them: few enough
// that they are still in the cache when they are shown and stored.
inline constexpr int kRunChars = 4096;

namespace detail {
// Characters the receive path takes before it looks at the keyboard again.
inline int keys_due_in = 0;
// True while a run's characters are taken but not yet settled.
inline bool run_unsettled = false;
// The run (RingRun::word()) settled: its characters shown, stored and
// written, the ring's tail moved past them.
void SettleRun(uint64_t run);
// What NextChar does past its common case: the new run's word, with kGot set
// for a character in ModemData.
inline constexpr uint64_t kGot = uint64_t{1} << 63;
uint64_t Refill(uint64_t run, Pull pull);
}  // namespace detail

// The receive path of every reader and of the main loop, one Receiver for
// each loop: NextChar puts the next ordinary character into ModemData, as
// AsyncReceive would. Readers get false on ESC or a closed line; the main loop
// gets false when the line has nothing waiting or the keyboard is due
// (KeysDue()), and looks at the keyboard itself.
//
// A reader's look at the keyboard takes one key: ESC gives up, Enter in
// WaitFor sends a carriage return, other keys are held for the main loop. A
// reader also gives up when the line has been silent for ReadTimeout seconds
// (from its last byte or the program's last send): the status line then says
// what it waited for, and the readers that follow give up at once until the
// game sends again or the player types.
//
// The characters are taken in runs, their tail kept in a register: each is in
// ModemData at once, and the run's characters are shown, stored and written,
// in order, when it is settled: when NextChar needs more than the run, and
// when the Receiver ends. A loop that, between two NextChar calls, receives
// in some other way or lets others look at the line, the screen or the
// scroll-back (a nested reader, a trigger's action) calls Settle() first.
class Receiver {
 public:
  explicit Receiver(Pull pull = Pull::kReader) : pull_(pull) {}
  [[gnu::always_inline]] ~Receiver() { Settle(); }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  [[gnu::always_inline]] bool NextChar() {
    uint16_t entry;
    if (run_.Peek(ring_, &entry) && (entry & kUnusual) == 0 && (entry & 0xFF) != key::kEsc) {
      run_.Take();
      ModemData = static_cast<char>(entry & 0xFF);
      return true;
    }
    const uint64_t refilled = detail::Refill(run_.word(), pull_);
    run_ = RingRun(refilled);
    ring_ = run_.ring();
    return (refilled & detail::kGot) != 0;
  }
  // Shows, stores and writes the run's characters and ends the run.
  [[gnu::always_inline]] void Settle() {
    if (!run_.open()) return;
    detail::SettleRun(run_.word());
    run_ = RingRun();
  }

 private:
  static constexpr uint16_t kUnusual = kDamagedStatusBits << 8;

  RingRun run_;
  const uint16_t* ring_ = nullptr;
  Pull pull_;
};

// True when the keyboard's turn has come (the main loop's NextChar stopped).
inline bool KeysDue() {
  return detail::keys_due_in <= 0;
}
// A look at the keyboard was made: the count starts again.
inline void KeysLooked() {
  detail::keys_due_in = kKeyLookChars;
}

int16_t WaitFor(const char* text);
int16_t LookFor(const char* text, const char* stop);
// i + 1 for the first entry i received completely; 0 on ESC.
int16_t LookForMany(int16_t count, const TextSlot* list);
// The same over a whole phrase table.
template <size_t N>
int16_t LookForMany(const TextSlot (&list)[N]) {
  static_assert(N <= 32767);
  return LookForMany(static_cast<int16_t>(N), list);
}
int16_t GetNumber(int16_t* out);
int16_t GetLong(int32_t* out);
int16_t GetString(char* out);
int16_t GetStringEOL(char* out);

void GetInputNumber(char* terminator);
int16_t GetInputLine(int16_t max_length);

// "!" is Enter, a blank a 100 ms pause, "~" a 500 ms pause.
void SendString(const char* s);
void SendStringFast(const char* s);
// ESC [ code on the screen when AnsiOn is set.
void AnsiPrint(const char* code);

int16_t atoi(const char* s);
int16_t random(int16_t n);
int16_t abs(int16_t n);

// Reads a key, folding an extended key's scan code into the same call:
// returns the key byte, or 0 with *scan set for an extended key.
int ReadKeyFull(int* scan);
// Waits for a key and returns it (extended keys: 0, the scan code discarded);
// keys held while a reader waited come first.
int WaitKey();
// The main loop's keys: first those typed while a reader waited, in their
// order, then the console's. Extended keys are 0 and the scan code.
bool PlayerKeyWaiting();
int ReadPlayerKey();
// True once the peer closed the line and all it sent has been read, or a
// termination signal asked the program to leave; every reader then fails as
// on ESC.
bool LineClosed();

// Puts the primitives' state back to its start values.
void ResetPrimitivesState();

}  // namespace qv
