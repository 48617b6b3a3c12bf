// Fuzzing the real program on a pseudo-terminal: random keys from the
// terminal, random text from a BBS. Whatever comes, every key typed reaches
// the BBS, the program stays idle when nothing happens, and /q still leaves.
// Each run lasts QV_FUZZ_SECONDS (2 by default); QV_FUZZ_SEED repeats a run,
// e.g. QV_FUZZ_SECONDS=600 build/tests/qv_e2e_tests --gtest_filter='Fuzz*'.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "hostile_session.h"
#include "platform/cp437.h"
#include "session/triggers.h"

namespace qvtest {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : fallback;
}

// The fuzzer's choices, from a seed that repeats them.
struct Choices {
  std::mt19937 rng;
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng() % n); }
  template <size_t N>
  const char* PickOf(const char* const (&list)[N]) {
    return list[Pick(N)];
  }
};

class FuzzTest : public HostileSession {
 protected:
  void SetUp() override {
    HostileSession::SetUp();
    seed_ = static_cast<uint32_t>(
        EnvNumber("QV_FUZZ_SEED", static_cast<int64_t>(std::random_device{}())));
    pick_.rng.seed(seed_);
    end_ms_ = NowMs() + 1000 * EnvNumber("QV_FUZZ_SECONDS", 2);
  }
  bool TimeLeft() const { return NowMs() < end_ms_; }
  // A marker no fuzzed text contains ('~' is never generated).
  static std::string Marker(int n) { return "~" + std::to_string(n) + "~"; }
  // The program is idle (no CPU) and /q still leaves.
  void IdleAndQuit(ProgramPipe& p) {
    p.Send("\x1b");
    p.Settle(100, 500);
    EXPECT_LT(CpuOver(p, 400), 120) << "seed " << seed_;
    Quit(p);
  }

  uint32_t seed_ = 0;
  Choices pick_;
  int64_t end_ms_ = 0;
};

// What a terminal may send: keys, their sequences, bytes of any kind, but
// never '/', which would start commands, nor the marker's '~'.
std::string KeyPiece(Choices& t) {
  static const char* const kSequences[] = {
      "\x1bOA",  "\x1bOB",  "\x1bOC",  "\x1bOD", "\x1b[A",   "\x1b[B",    "\x1b[C",   "\x1b[D",
      "\x1bOP",  "\x1bOQ",  "\x1bOR",  "\x1bOS", "\x1b[15~", "\x1b[17~",  "\x1b[24~", "\x1b[2~",
      "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1b[H", "\x1b[F",   "\x1b[1;5A", "\x1b[200~"};
  static const char* const kBroken[] = {"\x1b",     "\x1b[",    "\x1b[1;",      "\x1bO",
                                        "\x1b[2",   "\xff",     "\x80",         "\xc3",
                                        "\xe9",     "\xc3\x28", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                        "\xc0\xaf", "\xe2\x94", "\xf0\x9f\x98"};
  std::string s;
  switch (t.Pick(7)) {
    case 0:
      s = t.PickOf(kSequences);
      break;
    case 1:
      s = t.PickOf(kBroken);
      break;
    case 2: {
      char32_t cp = 0x80 + t.rng() % 0x10FF80;
      if (cp >= 0xD800 && cp < 0xE000) cp = 0xE9;
      qv::AppendUtf8(s, cp);
      break;
    }
    case 3:
      for (uint32_t n = 1 + t.Pick(8); n > 0; --n) s += static_cast<char>('a' + t.Pick(26));
      break;
    case 4:
      s = std::string(1, "\r\n\b\x7f\t\x03\x1a\x11\x13"[t.Pick(9)]);
      break;
    default:
      s = std::string(1, static_cast<char>(t.rng() % 256));
      break;
  }
  for (char& c : s)
    if (c == '/' || c == '~') c = 'x';
  return s;
}

// Random keys in bursts: after each, a marker typed after a pause reaches the
// BBS, so no byte, broken sequence or error ever stops the keyboard.
TEST_F(FuzzTest, KeysOnATerminal) {
  HostilePeer peer({"\r\nHello\r\n", true, ""});
  ASSERT_TRUE(peer.ok());
  auto p = StartOn(peer, "Hello");
  int bursts = 0;
  for (; TimeLeft(); ++bursts) {
    std::string burst;
    for (uint32_t n = 1 + pick_.Pick(20); n > 0; --n) burst += KeyPiece(pick_);
    p->Send(burst);
    p->Settle(40, 40);  // past the terminal's ESC delay
    p->Send(Marker(bursts));
    ASSERT_TRUE(PeerGets(*p, peer, Marker(bursts)))
        << "seed " << seed_ << ", burst " << bursts << ": " << testing::PrintToString(burst);
  }
  std::printf("%d bursts of keys, seed %u\n", bursts, seed_);
  IdleAndQuit(*p);
}

// What a BBS may send: the game's phrases, complete and cut short, escape
// sequences whole and broken, cursor queries, runs of any bytes.
std::string BbsPiece(Choices& t) {
  static const char* const kText[] = {"Sector  : 5 in uncharted space.\r\n",
                                      "Ports   : Nova, Class 5 (SBS)\r\n",
                                      "Warps to Sector(s) :  (4) - 6\r\n",
                                      "Command [TL=00:00:00]:[5] (?=Help)? : ",
                                      "(T) Sector  : 1\r\n",
                                      "\x1b[6n",
                                      "\x1b[1;33m",
                                      "\x1b[",
                                      "\x1b[1;3",
                                      "\x1b",
                                      "\x1b[2J",
                                      "\x1b[s\x1b[u",
                                      "[Pause]",
                                      "\r\n",
                                      "\b\b\b"};
  std::string s;
  switch (t.Pick(4)) {
    case 0:
      s = t.PickOf(kText);
      break;
    case 1: {
      // A trigger phrase, perhaps cut short.
      const char* phrase = qv::ScanString[t.Pick(qv::kNumTriggers)];
      s = phrase;
      if (t.Pick(2)) s.resize(t.Pick(static_cast<uint32_t>(s.size()) + 1));
      if (s.find("Returning to") != std::string::npos) s = "Returning";  // it ends the program
      break;
    }
    default:
      for (uint32_t n = 1 + t.Pick(64); n > 0; --n) s += static_cast<char>(t.rng() % 256);
      break;
  }
  return s;
}

// Random text from the BBS: after each piece, a marker typed (with ESC to
// end whatever reader the text started) reaches the BBS.
TEST_F(FuzzTest, TextFromABbs) {
  HostilePeer peer({"\r\nHello\r\n", true, ""});
  ASSERT_TRUE(peer.ok());
  auto p = StartOn(peer, "Hello");
  int pieces = 0;
  for (; TimeLeft(); ++pieces) {
    std::string text;
    for (uint32_t n = 1 + pick_.Pick(8); n > 0; --n) text += BbsPiece(pick_);
    peer.Send(text);
    p->Settle(20, 20);
    p->Send(Marker(pieces));
    // ESC ends any reader the text began; the marker, held meanwhile, follows.
    bool got = false;
    for (int tries = 0; tries < 50 && !got; ++tries) {
      p->Send("\x1b");
      got = PeerGets(*p, peer, Marker(pieces), 100);
    }
    ASSERT_TRUE(got) << "seed " << seed_ << ", piece " << pieces << ": "
                     << testing::PrintToString(text);
  }
  std::printf("%d pieces of text, seed %u\n", pieces, seed_);
  // A message the game was reading ("Enter message") has its slash sent on
  // until "Transmission sent". The text may have left an escape sequence
  // open, which would take the 'T' as its final letter: a whole sequence
  // ends it first.
  peer.Send("\x1b[0m\r\nTransmission sent\r\n");
  p->Settle(100, 500);
  IdleAndQuit(*p);
}

}  // namespace
}  // namespace qvtest
