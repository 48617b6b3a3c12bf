#include "session/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/sectors.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/scrollback.h"
#include "support/fixture.h"

namespace {

using qv::GetLong;
using qv::GetNumber;
using qv::ModemData;

class PrimitivesTest : public qvtest::SessionTest {};

struct NumberCase {
  const char* text;
  int16_t ok;
  int value;
  char after;  // ModemData once the read has ended
};

TEST_F(PrimitivesTest, GetNumberReadsTheGamesSeparators) {
  const NumberCase cases[] = {
      {" 1,234 ", 1, 1234, ' '}, {"(56)", 1, 56, ')'},
      {" - 7", 1, 0, ' '},       {"5T", 1, 5, 'T'},
      {"12M", 1, 12, 'M'},       {"x", 1, 0, 'x'},
      {"-", 0, -99, 0},          {"-12 ", 1, -12, ' '},
      {"42>", 1, 42, '>'},       {"3.5%", 1, 35, '%'},
      {"7]", 1, 7, ']'},         {"#", 0, -99, '#'},
      {"20000 ", 1, 20000, ' '}, {"12345678901234 ", 1, 12345 * 10000 % 65536 - 65536 + 6789, ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qvtest::ResetAllState();
    line = qvtest::InstallScriptedLine();
    line->Give(c.text);
    int16_t v = -99;
    EXPECT_EQ(GetNumber(&v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, static_cast<int16_t>(c.value));
    }
    if (c.after) {
      EXPECT_EQ(ModemData, c.after);
    }
  }
}

TEST_F(PrimitivesTest, GetLongDiffersWhereTheTableSaysSo) {
  struct LongCase {
    const char* text;
    int16_t ok;
    int32_t value;
  };
  const LongCase cases[] = {
      {"12,500 ", 1, 12500},
      {"a", 0, 0},
      {"(5)", 0, 0},
      {"5)", 0, 0},
      {"-5 ", 1, 5},
      {"5-", 1, 5},
      {"123456789012 ", 1, 123456789},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qvtest::ResetAllState();
    line = qvtest::InstallScriptedLine();
    line->Give(c.text);
    int32_t v = -1;
    EXPECT_EQ(GetLong(&v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -1);
  }
}

TEST_F(PrimitivesTest, NumberReadersAnswerThePausePrompt) {
  line->Give("[Pause]");
  line->When("\r", " 17 ");
  int16_t v = 0;
  ASSERT_EQ(GetNumber(&v), 1);
  EXPECT_EQ(v, 17);
  EXPECT_EQ(line->sent(), "\r");
  EXPECT_EQ(clock.delays(), std::vector<int>({100}));

  qv::Async_Init();
  line = qvtest::InstallScriptedLine();
  clock.ClearDelays();
  line->Give("[Pause]");
  line->When("\r", "900 ");
  int32_t l = 0;
  ASSERT_EQ(GetLong(&l), 1);
  EXPECT_EQ(l, 900);
  EXPECT_EQ(clock.delays(), std::vector<int>({500}));
}

TEST_F(PrimitivesTest, TextMatchingDoesNotRetryTheBreakingCharacter) {
  line->Give("ssector");
  EXPECT_EQ(qv::WaitFor("sector"), 0);  // line ran dry: the doubled s hid it
  qvtest::ResetAllState();
  line = qvtest::InstallScriptedLine();
  line->Give("s sector");
  EXPECT_EQ(qv::WaitFor("sector"), 1);
}

TEST_F(PrimitivesTest, LookForPrefersTextOverStopOnTheSameCharacter) {
  line->Give("abcX");
  EXPECT_EQ(qv::LookFor("bcX", "cX"), 1);
  line->Give("stop here");
  EXPECT_EQ(qv::LookFor("never", "stop"), 0);
}

TEST_F(PrimitivesTest, LookForManyReturnsTheLowestCompletedEntry) {
  const qv::TextSlot list[] = {"zzz", "ab", "b"};
  line->Give("xab");
  EXPECT_EQ(qv::LookForMany(3, list), 2);
}

TEST_F(PrimitivesTest, EscapeOnTheKeyboardStopsEveryReader) {
  line->KeepOpen(true);
  console.PushKeys("q\x1b");
  EXPECT_EQ(qv::WaitFor("never"), 0);
  console.PushKeys("\x1b");
  int16_t v = 5;
  EXPECT_EQ(GetNumber(&v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(line->sent().empty());
}

TEST_F(PrimitivesTest, EnterDuringWaitForSendsCarriageReturn) {
  line->KeepOpen(true);
  console.PushKeys("\r\x1b");
  EXPECT_EQ(qv::WaitFor("never"), 0);
  EXPECT_EQ(line->sent(), "\r");
}

TEST_F(PrimitivesTest, SendStringCodes) {
  qv::SendString("a ~!b");
  EXPECT_EQ(line->sent(), "a\rb");
  EXPECT_EQ(clock.delays(), std::vector<int>({100, 500}));
  line->ClearSent();
  qv::SendStringFast("a ~!");
  EXPECT_EQ(line->sent(), "a ~!");
}

TEST_F(PrimitivesTest, EscapeSequencesAreShownButNeverReturned) {
  qv::ScrollLength = 100;
  ASSERT_TRUE(qv::AllocateScrollBuffer());
  line->Give("\x1b[1;33mA\x1b[0m");
  char c = 0;
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  EXPECT_EQ(qv::TWAnsiOn, 1);
  EXPECT_EQ(qv::AsyncReceive(&c), 1);
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  EXPECT_EQ(console.output(), "\x1b[1;33mA\x1b[0m");
  EXPECT_EQ(std::string(qv::ScrollBuffer.begin(), qv::ScrollBuffer.begin() + 12),
            "\x1b[1;33mA\x1b[0m");
}

// A sequence the BBS leaves unfinished: the receive returns at once, and
// the rest is taken up when it comes, never returned.
TEST_F(PrimitivesTest, UnfinishedEscapeSequenceNeverWaits) {
  line->When("never sent", "");  // open while nothing more arrives
  line->Give("Hi\x1b[1;3");
  char c = 0;
  EXPECT_EQ(qv::AsyncReceive(&c), 1);
  EXPECT_EQ(qv::AsyncReceive(&c), 1);
  EXPECT_EQ(c, 'i');
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  EXPECT_TRUE(qv::InEscapeSequence());
  EXPECT_FALSE(qv::LineClosed()) << "returned without waiting for the sequence's end";
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  line->Give("3mX");
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  EXPECT_FALSE(qv::InEscapeSequence());
  EXPECT_EQ(qv::AsyncReceive(&c), 1);
  EXPECT_EQ(c, 'X');
  EXPECT_EQ(console.output(), "Hi\x1b[1;33mX");
}

// A line that delivers its text at given moments of the test clock.
class TimedLine : public qv::Line {
 public:
  TimedLine(qv::TestClock* clock, std::vector<std::pair<int64_t, std::string>> script)
      : clock_(clock), script_(std::move(script)) {}
  int Fd() const override { return -1; }
  long Read(uint8_t* buf, size_t size) override {
    if (next_ == script_.size() || script_[next_].first > clock_->NowMs()) return 0;
    const std::string& text = script_[next_++].second;
    size_t n = std::min(size, text.size());
    std::memcpy(buf, text.data(), n);
    return static_cast<long>(n);
  }
  bool Write(const uint8_t*, size_t) override { return true; }

 private:
  qv::TestClock* clock_;
  std::vector<std::pair<int64_t, std::string>> script_;
  size_t next_ = 0;
};

// Every reader on a line that stays silent gives up after ReadTimeout
// seconds of the program's clock, as on ESC, and the status line says what
// it waited for.
TEST_F(PrimitivesTest, ReadersGiveUpOnASilentLine) {
  static const qv::TextSlot list[] = {", Class", "Warps to", "Citadel"};
  char word[qv::MaxInputLine];
  int16_t n = -1;
  int32_t l = -1;
  const struct Case {
    const char* name;
    std::function<int16_t()> read;
    const char* said;
  } cases[] = {
      {"WaitFor", [] { return qv::WaitFor("Ver#"); }, "Waited 30 s for \"Ver#\""},
      {"LookFor", [] { return qv::LookFor("1.03", "running"); }, "Waited 30 s for \"1.03\""},
      {"LookForMany", [] { return qv::LookForMany(list); }, "Waited 30 s for \", Class\" ..."},
      {"GetNumber", [&] { return GetNumber(&n); }, "Waited 30 s for a number"},
      {"GetLong", [&] { return GetLong(&l); }, "Waited 30 s for a number"},
      {"GetString", [&] { return qv::GetString(word); }, "Waited 30 s for a word"},
      {"GetStringEOL", [&] { return qv::GetStringEOL(word); }, "Waited 30 s for a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAllState();
    clock.Advance(-clock.NowMs());
    line = qvtest::InstallScriptedLine();
    line->KeepOpen(true);
    console.ClearOutput();
    EXPECT_EQ(c.read(), 0);
    EXPECT_EQ(clock.NowMs(), 30000);
    EXPECT_NE(console.output().find(c.said), std::string::npos) << console.output();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(l, -1);
  }
  EXPECT_TRUE(clock.delays().empty()) << "the waits are no pauses";
}

// The wait runs from the line's last byte, or from what the program sent
// last; with ReadTimeout 0 a reader waits for good.
TEST_F(PrimitivesTest, ReadTimeoutCountsFromTheLastByteOrSend) {
  // (A wait with nothing to wait on lets its whole time pass: the byte due at
  // 29 s is read when the first wait ends, at 30 s.)
  qv::Async_OpenLine(
      0,
      std::make_unique<TimedLine>(
          &clock, std::vector<std::pair<int64_t, std::string>>{{0, "V"}, {29000, "e"}}),
      1000);
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);
  EXPECT_EQ(clock.NowMs(), 30000 + 30000) << "the byte gave a full wait again";

  qv::Async_OpenLine(
      0, std::make_unique<TimedLine>(&clock, std::vector<std::pair<int64_t, std::string>>{}), 1000);
  clock.Advance(100000);
  EXPECT_EQ(qv::WaitKey(), qv::key::kEsc);  // the player acts: a fresh wait
  qv::SendString("V");
  clock.Advance(29000);
  int64_t sent_at = clock.NowMs() - 29000;
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);
  EXPECT_EQ(clock.NowMs(), sent_at + 30000) << "counted from the send";

  qv::ReadTimeout = 0;
  line = qvtest::InstallScriptedLine();
  line->When("never sent", "");  // open until it has been read for a long while
  console.ClearOutput();
  int64_t before = clock.NowMs();
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);  // only because the test line closed at last
  EXPECT_EQ(clock.NowMs(), before);
  EXPECT_EQ(console.output().find("Waited"), std::string::npos);
}

// After a reader gave up on a silent line the dialogue's next readers give up
// at once, although the dialogue sends on; text from the game, or a key the
// player types, gives the next reader a full wait again.
TEST_F(PrimitivesTest, AfterAGiveUpTheDialogueEndsAtOnce) {
  line->KeepOpen(true);
  EXPECT_EQ(qv::WaitFor("Deployed  Fighter"), 0);
  EXPECT_EQ(clock.NowMs(), 30000);
  qv::SendString("V");
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);
  int16_t n;
  EXPECT_EQ(GetNumber(&n), 0);
  EXPECT_EQ(clock.NowMs(), 30000);
  EXPECT_NE(console.output().find("\"Deployed  Fighter\""), std::string::npos);
  EXPECT_EQ(console.output().find("Ver#"), std::string::npos) << "said once, for the first";

  line->Give("x");
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);
  EXPECT_EQ(clock.NowMs(), 60000) << "the game spoke: a full wait";
  console.PushKeys("k");
  EXPECT_EQ(qv::ReadPlayerKey(), 'k');
  qv::SendString("V");
  EXPECT_EQ(qv::WaitFor("Ver#"), 0);
  EXPECT_EQ(clock.NowMs(), 90000) << "the player typed: a full wait";
}

// Keys typed while a reader waits are held for the main loop in their order,
// extended keys whole; ESC is not held, it ends the reader.
TEST_F(PrimitivesTest, KeysTypedWhileAReaderWaitsAreHeld) {
  line->KeepOpen(true);
  console.PushKeys("ab");
  console.PushExtended(qv::key::kF1);
  console.PushKeys(
      "c\x1b"
      "d");
  EXPECT_EQ(qv::WaitFor("never"), 0);
  EXPECT_EQ(console.keys_left(), 1u) << "the key after ESC is the console's still";
  std::vector<int> held;
  while (qv::PlayerKeyWaiting()) held.push_back(qv::ReadPlayerKey());
  EXPECT_EQ(held, (std::vector<int>{'a', 'b', 0, qv::key::kF1, 'c', 'd'}));
  EXPECT_TRUE(line->sent().empty());
  console.PushKeys("xy");
  EXPECT_EQ(qv::WaitFor("never"), 0);  // the silent line
  EXPECT_EQ(qv::WaitKey(), 'x');
  EXPECT_EQ(qv::WaitKey(), 'y');
}

TEST_F(PrimitivesTest, CaptureFileGetsTextButNoCarriageReturnsOrEscapes) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  qv::CaptureFile = f;
  line->Give("a\r\n\x1b[32mb\b");
  char c;
  for (int i = 0; i < 8; ++i) qv::AsyncReceive(&c);
  std::fflush(f);
  std::rewind(f);
  char buf[32] = {};
  size_t n = std::fread(buf, 1, sizeof buf, f);
  EXPECT_EQ(std::string(buf, n), "a\nb");
  std::fclose(f);
}

TEST_F(PrimitivesTest, StringReaders) {
  line->Give("  Fuel Ore\r\n");
  char word[qv::MaxInputLine];
  ASSERT_EQ(qv::GetString(word), 1);
  EXPECT_STREQ(word, "Fuel");
  ASSERT_EQ(qv::GetString(word), 1);
  EXPECT_STREQ(word, "Ore");
}

TEST_F(PrimitivesTest, GetStringEOLDropsBlanksAndEndsAtLineEnd) {
  line->Give("\r\n Hello there, you!\r\nnext");
  char text[qv::MaxInputLine];
  ASSERT_EQ(qv::GetStringEOL(text), 1);
  EXPECT_STREQ(text, "Hellothere,you!");
}

TEST_F(PrimitivesTest, OverflowMarkIsReportedAsOverrun) {
  qv::Async_Init();
  line = qvtest::InstallScriptedLine(100);
  line->KeepOpen(true);
  for (int i = 0; i < 100; ++i) qv::Async_Store(0, 0x0100 | ('a' + i % 26));
  console.PushKeys(" ");
  char c;
  EXPECT_EQ(qv::AsyncReceive(&c), 0);
  EXPECT_NE(console.output().find("Buffer overrun.  Make communications buffer larger.\n"),
            std::string::npos);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(qv::AsyncReceive(&c), 1);
  EXPECT_EQ(c, 'a' + 2);  // the first two were lost
}

TEST_F(PrimitivesTest, KeyboardInput) {
  char term = 0;
  console.PushKeys(
      "1:2\x08"
      "3d");
  qv::GetInputNumber(&term);
  EXPECT_STREQ(qv::InputLine, "13");
  EXPECT_EQ(term, 'd');
  console.PushKeys("\x08");
  qv::GetInputNumber(&term);
  EXPECT_EQ(term, 1);

  console.PushKeys(
      "ab\x08"
      "c{d\r");
  EXPECT_EQ(qv::GetInputLine(3), 1);
  EXPECT_STREQ(qv::InputLine, "acd");
  console.PushKeys("xy\x1b");
  EXPECT_EQ(qv::GetInputLine(10), 0);
}

TEST_F(PrimitivesTest, ClearFlagResetsScratchMarks) {
  MakeDatabase(1000);
  qv::Sectors[5].Flag = 3;
  qv::Sectors[5].Switch2 = qv::PrintedSw | qv::ProcessedSw | qv::ThousandSw;
  qv::ProcessedCount = 4;
  qv::ClearFlag();
  EXPECT_EQ(qv::Sectors[5].Flag, 0);
  EXPECT_EQ(qv::Sectors[5].Switch2, qv::ThousandSw);
  EXPECT_EQ(qv::ProcessedCount, 0);
}

TEST_F(PrimitivesTest, AnsiPrintHonoursAnsiOn) {
  qv::AnsiPrint("1;33m");
  qv::AnsiOn = 0;
  qv::AnsiPrint("0m");
  EXPECT_EQ(console.output(), "\x1b[1;33m");
}

}  // namespace
