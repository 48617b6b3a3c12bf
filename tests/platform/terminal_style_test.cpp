#include "platform/terminal_style.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace qv {
namespace {

TEST(TerminalStyle, ColourModeFromTheTerminal) {
  EXPECT_EQ(ChooseColourMode(false, 256, 65536), ColourMode::kNone);
  EXPECT_EQ(ChooseColourMode(true, 256, 65536), ColourMode::kSixteen);
  EXPECT_EQ(ChooseColourMode(true, 16, 256), ColourMode::kSixteen);
  EXPECT_EQ(ChooseColourMode(true, 16, 128), ColourMode::kSixteen);
  EXPECT_EQ(ChooseColourMode(true, 8, 64), ColourMode::kEight) << "plain xterm";
  EXPECT_EQ(ChooseColourMode(true, 16, 100), ColourMode::kEight);
  EXPECT_EQ(ChooseColourMode(true, 8, 63), ColourMode::kNone);
}

TEST(TerminalStyle, CellColours) {
  struct Case {
    Attr attr;
    ColourMode mode;
    int fg, bg;  // colours of the chosen pair, -1 when no pair
    bool bold, blink, reverse;
  };
  const Case cases[] = {
      {{7, 0, false, false}, ColourMode::kSixteen, 7, 0, false, false, false},
      {{0, 0, false, false}, ColourMode::kSixteen, 0, 0, false, false, false},
      {{7, 0, false, false}, ColourMode::kEight, 7, 0, false, false, false},
      {{0, 0, false, false}, ColourMode::kEight, 0, 0, false, false, false},
      {{3, 0, true, false}, ColourMode::kSixteen, 11, 0, false, false, false},
      {{7, 4, true, false}, ColourMode::kSixteen, 15, 4, false, false, false},
      {{0, 7, false, true}, ColourMode::kSixteen, 0, 7, false, true, false},
      {{3, 0, true, false}, ColourMode::kEight, 3, 0, true, false, false},
      {{1, 6, false, true}, ColourMode::kEight, 1, 6, false, true, false},
      {{3, 0, true, false}, ColourMode::kNone, -1, -1, true, false, false},
      {{0, 7, false, false}, ColourMode::kNone, -1, -1, false, false, true},
  };
  for (const Case& c : cases) {
    CellStyle s = StyleFor(c.attr, c.mode);
    if (c.fg < 0) {
      EXPECT_EQ(s.pair, 0);
    } else {
      ASSERT_GE(s.pair, 0);
      ASSERT_LT(s.pair, PairCount(c.mode));
      int fg, bg;
      PairColours(s.pair, c.mode, &fg, &bg);
      EXPECT_EQ(fg, c.fg);
      EXPECT_EQ(bg, c.bg);
    }
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_EQ(s.reverse, c.reverse);
  }
}

// Every DOS colour combination has a pair of its own; pair 0 is white on black.
TEST(TerminalStyle, PairsAreDistinct) {
  for (ColourMode mode : {ColourMode::kEight, ColourMode::kSixteen}) {
    std::set<std::pair<int, int>> seen;
    for (int p = 0; p < PairCount(mode); ++p) {
      int fg, bg;
      PairColours(p, mode, &fg, &bg);
      EXPECT_TRUE(seen.insert({fg, bg}).second);
      EXPECT_LT(bg, 8);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(PairCount(mode)));
    int fg, bg;
    PairColours(0, mode, &fg, &bg);
    EXPECT_EQ(fg, 7);
    EXPECT_EQ(bg, 0);
  }
}

}  // namespace
}  // namespace qv
