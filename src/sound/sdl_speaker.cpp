#include "sound/sdl_speaker.h"

#if QV_HAVE_SDL2

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qv {

namespace {

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// While it lives, what SDL and the sound system below it (ALSA's complaints
// about a missing card, the disk driver's notice) write to standard error
// goes nowhere: standard error is the player's terminal, and a line there
// would land in the middle of the screen.
class QuietStderr {
 public:
  QuietStderr() {
    SDL_LogSetOutputFunction(NoLog, nullptr);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlSpeaker::~SdlSpeaker() {
  LimitSamples(-1);
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::Open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;  // about 12 ms: a note starts and ends on time
  want.callback = Fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::Tone(int hz) {
  if (Open()) hz_.store(hz);
}

void SdlSpeaker::Off() {
  hz_.store(0);
}

void SdlSpeaker::LimitSamples(int64_t limit) {
  {
    std::lock_guard<std::mutex> lock(pace_);
    limit_ = limit;
  }
  paced_.notify_all();
}

void SdlSpeaker::WaitForSamples(int64_t count) {
  std::unique_lock<std::mutex> lock(pace_);
  paced_.wait(lock, [&] { return samples_.load() >= count; });
}

// The device's thread: the tone sounding now, as square-wave samples.
void SdlSpeaker::Fill(void* self, uint8_t* stream, int len) {
  auto* speaker = static_cast<SdlSpeaker*>(self);
  const int n = len / static_cast<int>(sizeof(int16_t));
  std::unique_lock<std::mutex> lock(speaker->pace_);
  speaker->paced_.wait(
      lock, [&] { return speaker->limit_ < 0 || speaker->samples_.load() < speaker->limit_; });
  speaker->wave_.Fill(reinterpret_cast<int16_t*>(stream), n, speaker->hz_.load());
  speaker->samples_.fetch_add(n);
  lock.unlock();
  speaker->paced_.notify_all();
}

std::unique_ptr<Speaker> MakeSystemSpeaker() {
  return std::make_unique<SdlSpeaker>();
}

}  // namespace qv

#else

namespace qv {

std::unique_ptr<Speaker> MakeSystemSpeaker() {
  return std::make_unique<SilentSpeaker>();
}

}  // namespace qv

#endif
