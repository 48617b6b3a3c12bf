#include "sound/bugle.h"

#include <span>

#include "database/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "session/primitives.h"
#include "sound/speaker.h"

namespace qv {

namespace {

constexpr int kNoToneHz = 18;  // at or below: no tone starts
constexpr int kGapMs = 62;     // silence after every note

// The bugle's pitches (Hz); r is a rest.
constexpr int16_t g = 392, c = 523, e = 659, h = 784, r = 0;

// Note lengths as fractions of the call's whole note.
enum Length : uint8_t { F, H, Q, E, S, Hd, Qd, Ed, E3, Q3 };

struct Note {
  int16_t pitch;
  Length length;
};

// The lengths in ms of a call whose whole note lasts full ms.
int16_t LengthMs(Length length, int16_t full) {
  const int16_t half = full / 2, quarter = full / 4, eighth = full / 8;
  switch (length) {
    case F:
      return full;
    case H:
      return half;
    case Q:
      return quarter;
    case E:
      return eighth;
    case S:
      return full / 16;
    case Hd:
      return half + half / 2;
    case Qd:
      return quarter + quarter / 2;
    case Ed:
      return eighth + eighth / 2;
    case E3:
      return eighth / 3;
    case Q3:
      return quarter / 3;
  }
  return 0;
}

// Plays the notes in order; 0 at once when a note was cut short.
int16_t Play(int16_t full, std::span<const Note> notes) {
  for (const Note& n : notes)
    if (Sound1(n.pitch, LengthMs(n.length, full)) == 0) return 0;
  return 1;
}

constexpr Note kReveille[] = {
    {g, E}, {c, E},  {e, S}, {c, S}, {g, E}, {e, E}, {c, E},  {e, S}, {c, S}, {g, E}, {e, E},
    {c, E}, {e, S},  {c, S}, {g, E}, {c, E}, {e, Q}, {c, E},  {g, E}, {c, E}, {e, S}, {c, S},
    {g, E}, {e, E},  {c, E}, {e, S}, {c, S}, {g, E}, {e, E},  {c, E}, {e, S}, {c, S}, {g, E},
    {g, E}, {c, Qd}, {e, E}, {e, E}, {e, E}, {e, E}, {e, E},  {h, Q}, {e, E}, {c, E}, {e, E},
    {c, E}, {e, E},  {c, E}, {e, Q}, {c, E}, {e, E}, {e, E},  {e, E}, {e, E}, {e, E}, {h, Q},
    {e, E}, {c, E},  {e, E}, {c, E}, {g, E}, {g, E}, {c, Qd}, {r, E}};

constexpr Note kMessCall[] = {{c, E},  {e, E},  {c, E},  {e, E}, {c, Q}, {c, E}, {r, E},  {c, E},
                              {c, E3}, {c, E3}, {c, E3}, {c, E}, {e, E}, {c, Q}, {r, Q},  {e, E},
                              {h, E},  {e, E},  {h, E},  {e, Q}, {e, E}, {r, E}, {e, E},  {e, E3},
                              {e, E3}, {e, E3}, {e, E},  {h, E}, {e, Q}, {r, Q}, {g, E},  {c, E},
                              {g, E},  {c, E},  {g, Q},  {g, E}, {r, E}, {g, E}, {g, E3}, {g, E3},
                              {g, E3}, {g, E},  {c, E},  {g, Q}, {r, Q}};

constexpr Note kRetreat[] = {
    {c, Q},  {c, Ed}, {c, S},  {h, H},  {e, Q}, {h, Ed}, {e, S},  {c, Qd}, {g, E},  {c, Q},
    {e, Q},  {c, Qd}, {g, E},  {c, Ed}, {e, S}, {h, Ed}, {e, S},  {c, Q},  {g, Ed}, {g, S},
    {c, Ed}, {g, S},  {c, S},  {g, S},  {c, S}, {e, S},  {h, H},  {h, Q},  {h, Ed}, {h, S},
    {e, Qd}, {e, E},  {h, E},  {e, E},  {h, E}, {e, E},  {c, Q},  {r, Q},  {c, Q},  {g, Q},
    {c, H},  {c, Q},  {g, Q},  {c, H},  {c, Q}, {g, Q},  {c, Ed}, {g, S},  {c, S},  {g, S},
    {c, S},  {e, S},  {h, Ed}, {e, S},  {h, S}, {e, S},  {h, S},  {e, S},  {c, H}};

constexpr Note kDrill[] = {{c, S}, {c, S}, {c, E},  {g, S},  {g, S},  {g, E}, {e, S}, {e, S},
                           {e, E}, {c, S}, {c, S},  {c, E},  {r, E},  {g, E}, {c, S}, {e, S},
                           {h, E}, {e, S}, {h, Qd}, {c, S},  {c, S},  {c, E}, {g, S}, {g, S},
                           {g, E}, {e, S}, {e, S},  {e, E},  {c, S},  {c, S}, {c, Q}, {g, E},
                           {g, S}, {g, S}, {g, E3}, {g, E3}, {g, E3}, {c, Q}};

constexpr Note kRecall[] = {{c, E},  {c, E3}, {c, E3}, {c, E3}, {c, E},  {c, E},  {e, Q},
                            {c, E},  {e, E},  {h, E},  {h, E3}, {h, E3}, {h, E3}, {h, E},
                            {e, E},  {h, E},  {e, E},  {c, Q},  {c, E},  {c, E3}, {c, E3},
                            {c, E3}, {c, E},  {c, E},  {e, Q},  {c, E},  {e, E},  {h, E},
                            {h, E3}, {h, E3}, {h, E3}, {h, E},  {e, E},  {c, Q}};

constexpr Note kAssembly[] = {{g, Ed}, {g, S}, {c, Ed}, {g, S},  {c, Ed}, {e, S}, {c, Q},
                              {c, Ed}, {c, S}, {e, Ed}, {c, S},  {e, Ed}, {h, S}, {e, Q},
                              {c, Ed}, {e, S}, {h, Q},  {e, Ed}, {c, S},  {g, Q}, {g, Ed},
                              {g, S},  {c, Q}, {c, Ed}, {c, S},  {c, H}};

constexpr Note kTaps[] = {{g, Ed}, {g, S}, {c, Hd}, {g, Ed}, {c, S},  {e, Hd}, {g, E},  {c, E},
                          {e, Q},  {g, E}, {c, E},  {e, Q},  {g, E},  {c, E},  {e, Hd}, {c, Ed},
                          {e, S},  {h, H}, {e, Q},  {c, Q},  {g, Hd}, {g, Ed}, {g, S},  {c, Hd}};

}  // namespace

int16_t Sound1(int16_t Freq, int16_t Duration) {
  Speaker& speaker = GetSpeaker();
  if (Freq > kNoToneHz) {
    speaker.Tone(Freq);
  } else {
    speaker.Off();
  }
  Delay(Duration);
  speaker.Off();
  if (Con().KeyPressed()) {
    int scan = 0;
    if (ReadKeyFull(&scan) == key::kEsc) return 0;
  }
  Delay(kGapMs);
  return 1;
}

int16_t Reveille() {
  return Play(1200, kReveille);
}
int16_t MessCall() {
  return Play(900, kMessCall);
}
int16_t Retreat() {
  return Play(1600, kRetreat);
}
int16_t Drill() {
  return Play(900, kDrill);
}
int16_t Recall() {
  return Play(1200, kRecall);
}
int16_t Assembly() {
  return Play(900, kAssembly);
}
int16_t Taps() {
  return Play(1600, kTaps);
}

void Bugle() {
  if (BugleOn == 0) return;
  const int16_t n = BugleNumber;
  BugleNumber = static_cast<int16_t>(n + 1);
  using Call = int16_t (*)();
  constexpr Call kCalls[] = {Reveille, MessCall, Retreat, Drill, Recall, Assembly, Taps};
  if (n >= 0 && n < 7 && GetSpeaker().CanSound()) kCalls[n]();
  BugleNumber = static_cast<int16_t>(BugleNumber % 7);
}

}  // namespace qv
