#include "sound/speaker.h"

#include "platform/clock.h"

namespace qv {

namespace {
SilentSpeaker silent;
Speaker* current = nullptr;
}  // namespace

Speaker& GetSpeaker() {
  return current ? *current : silent;
}

void SetSpeaker(Speaker* speaker) {
  current = speaker;
}

void RecordingSpeaker::Change(int hz) {
  if (since_ms_ < 0) {
    since_ms_ = GetClock().NowMs();
  } else if (hz != hz_) {
    Played();
  }
  hz_ = hz;
}

std::vector<RecordingSpeaker::Stretch> RecordingSpeaker::Played() {
  const long long now = GetClock().NowMs();
  if (since_ms_ >= 0 && now > since_ms_) {
    const int ms = static_cast<int>(now - since_ms_);
    if (!played_.empty() && played_.back().hz == hz_) {
      played_.back().ms += ms;
    } else {
      played_.push_back({hz_, ms});
    }
    since_ms_ = now;
  }
  return played_;
}

void RecordingSpeaker::Clear() {
  played_.clear();
  hz_ = 0;
  since_ms_ = -1;
}

}  // namespace qv
