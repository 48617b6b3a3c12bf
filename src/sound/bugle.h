#pragma once
// Bugle calls: a short tune on the speaker when automation ends or needs the
// player. Successive occasions play the seven calls in turn; ESC cuts a call
// short.
#include <cstdint>

namespace qv {

// Plays the next call when BugleOn is set, and moves BugleNumber on (also
// when ESC cut the call short, and when the speaker cannot sound, which
// plays nothing).
void Bugle();

// One call each; 0 when ESC cut it short, else 1.
int16_t Reveille();
int16_t MessCall();
int16_t Retreat();
int16_t Drill();
int16_t Recall();
int16_t Assembly();
int16_t Taps();

// One note: Freq Hz (18 or less: a rest) for Duration ms, then, unless a key
// is waiting and it is ESC (0), 62 ms of silence (1). A waiting key is
// consumed whatever it is.
int16_t Sound1(int16_t Freq, int16_t Duration);

}  // namespace qv
