// The trigger scan's positions against the matching rule applied one trigger
// at a time.
#include "session/triggers.h"

#include <array>
#include <random>
#include <string>

#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

using Positions = std::array<int16_t, kNumTriggers>;

// The rule: a mismatch resets to 0 without comparing the character again; a
// completed trigger resets on the next character. True when c completes one.
bool Step(Positions& pos, char c) {
  bool completed = false;
  for (int i = 0; i < kNumTriggers; ++i) {
    const char* text = ScanString[i];
    int16_t& p = pos[i];
    if (text[p] == '\0' || c != text[p]) {
      p = 0;
    } else if (text[++p] == '\0') {
      completed = true;
    }
  }
  return completed;
}

// Openings of the triggers cut short, overlapping and mixed with other text;
// characters that would complete a trigger are left out.
std::string PartialMatches(Positions& pos) {
  std::mt19937 random(7);
  const std::string filler = " \r\nxseoaCSPD:(<";
  std::string text;
  while (text.size() < 20000) {
    std::string piece = ScanString[random() % kNumTriggers];
    piece.resize(random() % piece.size());
    piece += filler[random() % filler.size()];
    for (char c : piece) {
      Positions before = pos;
      if (Step(pos, c)) {
        pos = before;
      } else {
        text += c;
      }
    }
  }
  return text;
}

class TriggersTest : public SessionTest {};

TEST_F(TriggersTest, PositionsFollowTheMatchingRule) {
  Positions expected{};
  const std::string text = PartialMatches(expected);
  expected = {};
  int deep = 0;  // characters with a trigger past its second letter
  for (size_t at = 0; at < text.size(); ++at) {
    ModemData = text[at];
    Step(expected, text[at]);
    ScanCharacter();
    for (int i = 0; i < kNumTriggers; ++i)
      ASSERT_EQ(ScanIndex[i], expected[i]) << "trigger " << i << " at character " << at;
    for (int16_t p : expected) deep += p > 1;
  }
  EXPECT_GT(deep, 1000);
}

}  // namespace
}  // namespace qvtest
