#pragma once
// The speaker the bugle plays on: a square-wave tone at a frequency, or
// silence. The program installs the sound device's speaker at start-up;
// until then, and where there is no sound device, a silent one.
#include <memory>
#include <vector>

namespace qv {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a tone of hz (replacing any tone sounding).
  virtual void Tone(int hz) = 0;
  // Silence.
  virtual void Off() = 0;
  // False when nothing can be heard (no sound device): the bugle then plays
  // nothing, instead of keeping the player waiting through a silent call.
  virtual bool CanSound() { return true; }
};

class SilentSpeaker : public Speaker {
 public:
  void Tone(int) override {}
  void Off() override {}
  bool CanSound() override { return false; }
};

// What a speaker played, on the clock in use: stretches of one tone or of
// silence (hz 0), each as long as the clock ran while it lasted. Stretches of
// the same sound that follow each other are one.
class RecordingSpeaker : public Speaker {
 public:
  struct Stretch {
    int hz;
    int ms;
    friend bool operator==(const Stretch&, const Stretch&) = default;
  };
  void Tone(int hz) override { Change(hz); }
  void Off() override { Change(0); }
  // Everything up to now, the stretch still sounding included.
  std::vector<Stretch> Played();
  void Clear();

 private:
  void Change(int hz);
  std::vector<Stretch> played_;
  int hz_ = 0;
  long long since_ms_ = -1;
};

// The speaker in use; a silent one unless SetSpeaker installed another.
Speaker& GetSpeaker();
// Installs speaker (not owned); nullptr goes back to the silent one.
void SetSpeaker(Speaker* speaker);

// The sound device's speaker (a square wave through SDL2 audio, opened when
// it first sounds), or a silent one in a program built without SDL2.
std::unique_ptr<Speaker> MakeSystemSpeaker();

}  // namespace qv
