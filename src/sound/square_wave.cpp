#include "sound/square_wave.h"

namespace qv {

void SquareWave::Fill(int16_t* out, int n, int hz) {
  if (hz <= 0 || rate_ <= 0) {
    for (int i = 0; i < n; ++i) out[i] = 0;
    phase_ = 0;
    return;
  }
  const double step = static_cast<double>(hz) / rate_;
  for (int i = 0; i < n; ++i) {
    out[i] = phase_ < 0.5 ? amplitude_ : static_cast<int16_t>(-amplitude_);
    phase_ += step;
    if (phase_ >= 1) phase_ -= 1;
  }
}

}  // namespace qv
