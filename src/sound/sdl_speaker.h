#pragma once
// The speaker on the sound device: a square wave through SDL2 audio. The
// device is opened when the speaker first sounds; where it cannot be opened
// (no sound device, no audio driver) the speaker stays silent.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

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
  // Holds the device back once it has been handed `limit` samples (it may
  // go a buffer beyond), until the limit is raised; -1: no limit. A device
  // that writes to a file runs as fast as the disk takes it, so a test
  // paces it by the call's own timing with this.
  void LimitSamples(int64_t limit);
  // Waits until the device has been handed `count` samples.
  void WaitForSamples(int64_t count);

 private:
  static void Fill(void* self, uint8_t* stream, int len);

  std::atomic<int> hz_{0};
  std::atomic<int64_t> samples_{0};
  std::mutex pace_;
  std::condition_variable paced_;
  int64_t limit_ = -1;
  SquareWave wave_{kRate, kAmplitude};  // the device's thread only
  uint32_t device_ = 0;
  bool tried_ = false;
};

}  // namespace qv

#endif
