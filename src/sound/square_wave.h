#pragma once
// Square-wave samples for the speaker: signed 16-bit, mono, the phase kept
// from one buffer to the next so that a tone does not click at the seams.
#include <cstdint>

namespace qv {

class SquareWave {
 public:
  SquareWave(int rate, int16_t amplitude) : rate_(rate), amplitude_(amplitude) {}
  // n samples of a tone of hz; hz 0 is silence, and the next tone starts
  // on a fresh period.
  void Fill(int16_t* out, int n, int hz);

 private:
  int rate_;
  int16_t amplitude_;
  double phase_ = 0;  // place in the period, 0 to 1
};

}  // namespace qv
