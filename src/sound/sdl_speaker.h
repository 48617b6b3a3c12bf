#pragma once
// The speaker on the sound device: a square wave through SDL2 audio. The
// device is opened when the speaker first sounds; where it cannot be opened
// (no sound device, no audio driver) the speaker stays silent.
#include <atomic>
#include <cstdint>

#include "sound/speaker.h"
#include "sound/square_wave.h"

#if QV_HAVE_SDL2

namespace qv {

class SdlSpeaker : public Speaker {
 public:
  static constexpr int kRate = 22050;
  static constexpr int16_t kAmplitude = 4000;

  SdlSpeaker() = default;
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Tone(int hz) override;
  void Off() override;
  bool CanSound() override { return Open(); }

  // Opens the device (once); true while it is open.
  bool Open();
  // Samples handed to the device so far.
  int64_t samples_played() const { return samples_.load(); }

 private:
  static void Fill(void* self, uint8_t* stream, int len);

  std::atomic<int> hz_{0};
  std::atomic<int64_t> samples_{0};
  SquareWave wave_{kRate, kAmplitude};  // the device's thread only
  uint32_t device_ = 0;
  bool tried_ = false;
};

}  // namespace qv

#endif
