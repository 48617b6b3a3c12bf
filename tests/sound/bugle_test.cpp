// Bugle calls on a recording speaker against the test clock: each call's
// notes and lengths, the rotation of the seven calls, ESC; and on the sound
// device through SDL's file-writing audio driver, the frequencies in the
// samples written.
#include "sound/bugle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "database/config.h"
#include "sound/sdl_speaker.h"
#include "sound/speaker.h"
#include "support/fixture.h"

#if QV_HAVE_SDL2
#include <SDL.h>
#endif

namespace qvtest {
namespace {

using namespace qv;
using Stretch = RecordingSpeaker::Stretch;

struct Call {
  const char* name;
  int16_t (*play)();
  int whole_ms;
  const char* notes;  // pitch:length, r a rest
};

// The calls as the bugle's score writes them.
const Call kCalls[] = {
    {"Reveille", Reveille, 1200,
     "g:E c:E e:S c:S g:E e:E c:E e:S c:S g:E e:E c:E e:S c:S g:E c:E e:Q c:E g:E c:E e:S c:S g:E "
     "e:E c:E e:S c:S g:E e:E c:E e:S c:S g:E g:E c:Qd e:E e:E e:E e:E e:E h:Q e:E c:E e:E c:E e:E "
     "c:E e:Q c:E e:E e:E e:E e:E e:E h:Q e:E c:E e:E c:E g:E g:E c:Qd r:E"},
    {"MessCall", MessCall, 900,
     "c:E e:E c:E e:E c:Q c:E r:E c:E c:E/3 c:E/3 c:E/3 c:E e:E c:Q r:Q e:E h:E e:E h:E e:Q e:E "
     "r:E e:E e:E/3 e:E/3 e:E/3 e:E h:E e:Q r:Q g:E c:E g:E c:E g:Q g:E r:E g:E g:E/3 g:E/3 g:E/3 "
     "g:E c:E g:Q r:Q"},
    {"Retreat", Retreat, 1600,
     "c:Q c:Ed c:S h:H e:Q h:Ed e:S c:Qd g:E c:Q e:Q c:Qd g:E c:Ed e:S h:Ed e:S c:Q g:Ed g:S c:Ed "
     "g:S c:S g:S c:S e:S h:H h:Q h:Ed h:S e:Qd e:E h:E e:E h:E e:E c:Q r:Q c:Q g:Q c:H c:Q g:Q "
     "c:H c:Q g:Q c:Ed g:S c:S g:S c:S e:S h:Ed e:S h:S e:S h:S e:S c:H"},
    {"Drill", Drill, 900,
     "c:S c:S c:E g:S g:S g:E e:S e:S e:E c:S c:S c:E r:E g:E c:S e:S h:E e:S h:Qd c:S c:S c:E g:S "
     "g:S g:E e:S e:S e:E c:S c:S c:Q g:E g:S g:S g:E/3 g:E/3 g:E/3 c:Q"},
    {"Recall", Recall, 1200,
     "c:E c:E/3 c:E/3 c:E/3 c:E c:E e:Q c:E e:E h:E h:E/3 h:E/3 h:E/3 h:E e:E h:E e:E c:Q c:E "
     "c:E/3 c:E/3 c:E/3 c:E c:E e:Q c:E e:E h:E h:E/3 h:E/3 h:E/3 h:E e:E c:Q"},
    {"Assembly", Assembly, 900,
     "g:Ed g:S c:Ed g:S c:Ed e:S c:Q c:Ed c:S e:Ed c:S e:Ed h:S e:Q c:Ed e:S h:Q e:Ed c:S g:Q g:Ed "
     "g:S c:Q c:Ed c:S c:H"},
    {"Taps", Taps, 1600,
     "g:Ed g:S c:Hd g:Ed c:S e:Hd g:E c:E e:Q g:E c:E e:Q g:E c:E e:Hd c:Ed e:S h:H e:Q c:Q g:Hd "
     "g:Ed g:S c:Hd"},
};

struct ScoreNote {
  int hz;
  int ms;
};

// A score's notes with their lengths for a whole note of full ms.
std::vector<ScoreNote> Score(const Call& call) {
  const int full = call.whole_ms, half = full / 2, quarter = full / 4, eighth = full / 8;
  std::vector<ScoreNote> notes;
  std::istringstream words(call.notes);
  for (std::string w; words >> w;) {
    const char pitch = w[0];
    const std::string length = w.substr(2);
    const int hz = pitch == 'g'   ? 392
                   : pitch == 'c' ? 523
                   : pitch == 'e' ? 659
                   : pitch == 'h' ? 784
                   : pitch == 'l' ? 349
                                  : 0;
    int ms = length == "F"     ? full
             : length == "H"   ? half
             : length == "Q"   ? quarter
             : length == "E"   ? eighth
             : length == "S"   ? full / 16
             : length == "Hd"  ? half + half / 2
             : length == "Qd"  ? quarter + quarter / 2
             : length == "Ed"  ? eighth + eighth / 2
             : length == "E/3" ? eighth / 3
             : length == "Q/3" ? quarter / 3
                               : -1;
    EXPECT_GT(ms, 0) << w;
    notes.push_back({hz, ms});
  }
  return notes;
}

// What the speaker plays for the first `count` notes: each note, then 62 ms
// of silence; a rest is silence too.
std::vector<Stretch> Expected(const std::vector<ScoreNote>& notes, size_t count) {
  std::vector<Stretch> out;
  auto add = [&](int hz, int ms) {
    if (!out.empty() && out.back().hz == hz) {
      out.back().ms += ms;
    } else {
      out.push_back({hz, ms});
    }
  };
  for (size_t i = 0; i < count && i < notes.size(); ++i) {
    add(notes[i].hz, notes[i].ms);
    add(0, 62);
  }
  return out;
}

class BugleTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetSpeaker(&speaker);
  }
  void TearDown() override {
    SetSpeaker(nullptr);
    SessionTest::TearDown();
  }
  RecordingSpeaker speaker;
};

TEST_F(BugleTest, EachCallPlaysItsNotesForTheirLengths) {
  const size_t counts[] = {63, 45, 59, 38, 34, 26, 24};
  for (size_t i = 0; i < std::size(kCalls); ++i) {
    const Call& call = kCalls[i];
    SCOPED_TRACE(call.name);
    speaker.Clear();
    const std::vector<ScoreNote> score = Score(call);
    EXPECT_EQ(score.size(), counts[i]);
    EXPECT_EQ(call.play(), 1);
    EXPECT_EQ(speaker.Played(), Expected(score, score.size()));
  }
}

// With a whole note of 1200 ms a quarter is 300, an eighth 150, a
// sixteenth 75, a dotted quarter 450; a triplet eighth of 900 is 37.
TEST_F(BugleTest, LengthsComeFromTheWholeNote) {
  speaker.Clear();
  Reveille();
  const std::vector<Stretch> played = speaker.Played();
  ASSERT_GE(played.size(), 70u);
  EXPECT_EQ(played[0], (Stretch{392, 150}));
  EXPECT_EQ(played[4], (Stretch{659, 75}));
  EXPECT_EQ(played[32], (Stretch{659, 300}));
  EXPECT_EQ(played[68], (Stretch{523, 450}));
  speaker.Clear();
  MessCall();
  EXPECT_EQ(speaker.Played()[16], (Stretch{523, 37}));
}

// The stored call number: what plays, and the number it leaves.
TEST_F(BugleTest, SuccessiveOccasionsPlayTheSevenCallsInTurn) {
  struct Case {
    int16_t on, number;
    int plays;  // index into kCalls, or -1 for nothing
    int16_t after;
  } cases[] = {{1, 0, 0, 1},  {1, 1, 1, 2},   {1, 2, 2, 3},  {1, 3, 3, 4},
               {1, 4, 4, 5},  {1, 5, 5, 6},   {1, 6, 6, 0},  {1, 7, -1, 1},
               {1, 9, -1, 3}, {1, -1, -1, 0}, {0, 3, -1, 3}, {0, 7, -1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("BugleOn " + std::to_string(c.on) + ", BugleNumber " + std::to_string(c.number));
    speaker.Clear();
    BugleOn = c.on;
    BugleNumber = c.number;
    clock.ClearDelays();
    Bugle();
    EXPECT_EQ(BugleNumber, c.after);
    if (c.plays < 0) {
      EXPECT_TRUE(speaker.Played().empty());
      EXPECT_TRUE(clock.delays().empty());
    } else {
      const std::vector<ScoreNote> score = Score(kCalls[c.plays]);
      EXPECT_EQ(speaker.Played(), Expected(score, score.size()));
    }
  }
  // Eight occasions in a row: the seven calls, then Reveille again.
  BugleOn = 1;
  BugleNumber = 0;
  for (int i = 0; i < 8; ++i) {
    speaker.Clear();
    Bugle();
    const std::vector<ScoreNote> score = Score(kCalls[i % 7]);
    EXPECT_EQ(speaker.Played(), Expected(score, score.size())) << "occasion " << i + 1;
  }
}

TEST_F(BugleTest, ASpeakerThatCannotSoundPlaysNothingAndKeepsNoOneWaiting) {
  SetSpeaker(nullptr);  // the silent speaker of a machine without sound
  BugleOn = 1;
  BugleNumber = 2;
  Bugle();
  EXPECT_TRUE(clock.delays().empty());
  EXPECT_EQ(BugleNumber, 3);
}

// A console whose keys arrive at given times of the test clock.
class TimedKeys : public RecordingConsole {
 public:
  explicit TimedKeys(TestClock& clock) : clock_(clock) {}
  void At(int64_t ms, int key) { keys_.push_back({ms, key}); }
  bool KeyPressed() override { return !keys_.empty() && clock_.NowMs() >= keys_.front().first; }
  int ReadKey() override {
    if (!KeyPressed()) return key::kEsc;
    const int k = keys_.front().second;
    keys_.erase(keys_.begin());
    return k;
  }
  size_t left() const { return keys_.size(); }

 private:
  TestClock& clock_;
  std::vector<std::pair<int64_t, int>> keys_;
};

TEST_F(BugleTest, EscCutsTheCallShortAfterTheNoteSoundingAndOtherKeysAreSwallowed) {
  TimedKeys keys(clock);
  SetConsole(&keys);
  const std::vector<ScoreNote> score = Score(kCalls[0]);
  // Reveille begins g:E c:E e:S c:S: the notes end at 150, 362, 499 and
  // 636 ms. A key due at 300 is read (and swallowed) after the second; ESC,
  // due at 500, after the fourth, and no gap follows it.
  keys.At(clock.NowMs() + 300, 'x');
  keys.At(clock.NowMs() + 500, key::kEsc);
  BugleOn = 1;
  BugleNumber = 0;
  speaker.Clear();
  Bugle();
  EXPECT_EQ(keys.left(), 0u);
  std::vector<Stretch> expected = Expected(score, 4);
  expected.pop_back();
  EXPECT_EQ(speaker.Played(), expected);
  EXPECT_EQ(BugleNumber, 1) << "a call cut short still moves the rotation on";
  SetConsole(&console);
}

TEST(SoundDeviceTest, NoSoundDeviceIsSilenceWithoutAnErrorOrAWait) {
#if QV_HAVE_SDL2
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    SdlSpeaker speaker;
    EXPECT_FALSE(speaker.Open());
    EXPECT_FALSE(speaker.CanSound());
    speaker.Tone(523);
    speaker.Off();
    EXPECT_EQ(speaker.samples_played(), 0);
  }
  unsetenv("SDL_AUDIODRIVER");
#else
  std::unique_ptr<Speaker> speaker = MakeSystemSpeaker();
  speaker->Tone(523);
  speaker->Off();
  EXPECT_FALSE(speaker->CanSound()) << "built without SDL2: the speaker is silent";
#endif
}

#if QV_HAVE_SDL2

// Standard error is the player's terminal: opening the device (the machine's
// default driver, which here may find no card, and the disk driver, which
// announces itself) writes nothing there.
TEST(SoundDeviceTest, OpeningTheDeviceWritesNothingOnTheTerminal) {
  const std::filesystem::path err =
      std::filesystem::temp_directory_path() / ("qv-stderr-" + std::to_string(getpid()));
  const std::filesystem::path raw = err.string() + ".raw";
  for (const char* driver : {"", "disk"}) {
    SCOPED_TRACE(driver);
    if (*driver) {
      setenv("SDL_AUDIODRIVER", driver, 1);
      setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    }
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    {
      SdlSpeaker speaker;
      speaker.Open();
      speaker.Tone(440);
      speaker.Off();
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    EXPECT_EQ(std::filesystem::file_size(err), 0u);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::filesystem::remove(err);
  std::filesystem::remove(raw);
}

// Time as the sound device counts it: a pause lasts until the device has
// been handed that many milliseconds of samples, and the device is held
// there, so the file the disk driver writes holds each note for its length
// (to a device buffer), however busy the machine.
class DeviceClock : public Clock {
 public:
  explicit DeviceClock(SdlSpeaker& speaker) : speaker_(speaker) {
    speaker_.LimitSamples(speaker_.samples_played());
    base_ = speaker_.samples_played();
  }
  ~DeviceClock() override { speaker_.LimitSamples(-1); }
  int64_t NowMs() override { return now_ms_; }
  int64_t NowSeconds() override { return now_ms_ / 1000; }
  void Delay(int ms) override {
    now_ms_ += ms;
    const int64_t target = base_ + now_ms_ * SdlSpeaker::kRate / 1000;
    speaker_.LimitSamples(target);
    speaker_.WaitForSamples(target);
  }
  int64_t base() const { return base_; }

 private:
  SdlSpeaker& speaker_;
  int64_t base_ = 0;
  int64_t now_ms_ = 0;
};

// Frequency of a square wave from its rising zero crossings.
double MeasuredHz(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  int rises = 0;
  int64_t first = -1, last = -1;
  for (int64_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] > 0) {
      if (first < 0) first = i;
      last = i;
      ++rises;
    }
  }
  if (rises < 2) return 0;
  return (rises - 1) * static_cast<double>(SdlSpeaker::kRate) / static_cast<double>(last - first);
}

TEST(SoundDeviceTest, TheSamplesWrittenCarryTheCallsFrequencies) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qv-bugle-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the disk takes it
  int64_t base = 0;
  std::vector<ScoreNote> score;
  {
    SdlSpeaker speaker;
    ASSERT_TRUE(speaker.Open()) << SDL_GetError();
    DeviceClock clock(speaker);
    base = clock.base();
    SetClock(&clock);
    SetSpeaker(&speaker);
    score = Score(kCalls[1]);  // Mess Call: short notes, triplets, rests
    EXPECT_EQ(MessCall(), 1);
    clock.Delay(100);
    SetSpeaker(nullptr);
    SetClock(nullptr);
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(file);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  ASSERT_GT(static_cast<int64_t>(samples.size()), base);

  // Each note's middle (a device buffer of 12 ms either side) holds its
  // frequency, within 3 %; each gap's middle is silent.
  const int64_t margin = 15 * SdlSpeaker::kRate / 1000;
  int64_t at = base;
  int measured = 0;
  for (const ScoreNote& n : score) {
    const int64_t end = at + static_cast<int64_t>(n.ms) * SdlSpeaker::kRate / 1000;
    const int64_t gap_end = end + 62 * SdlSpeaker::kRate / 1000;
    ASSERT_LE(gap_end, static_cast<int64_t>(samples.size()));
    if (n.ms >= 60 && n.hz > 0) {
      const double hz = MeasuredHz(samples, at + margin, end - margin);
      EXPECT_NEAR(hz, n.hz, n.hz * 0.03) << "note at sample " << at;
      ++measured;
    }
    if (n.hz == 0) {
      for (int64_t i = at + margin; i < end - margin; ++i)
        ASSERT_EQ(samples[i], 0) << "rest at sample " << at;
    }
    for (int64_t i = end + margin; i < gap_end - margin; ++i)
      ASSERT_EQ(samples[i], 0) << "gap after the note at sample " << at;
    at = gap_end;
  }
  EXPECT_GE(measured, 30);
}

#endif

}  // namespace
}  // namespace qvtest
