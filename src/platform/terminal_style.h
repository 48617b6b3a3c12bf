#pragma once
// How a cell's DOS colours are shown with the terminal's palette: 16 colours
// when the terminal has them (bright as colours 8-15), else 8 colours with
// bold for bright, else no colour at all.
#include "platform/screen_frame.h"

namespace qv {

enum class ColourMode { kNone, kEight, kSixteen };

// The mode for a terminal with colors colours and pairs colour pairs.
ColourMode ChooseColourMode(bool has_colours, int colours, int pairs);

struct CellStyle {
  int pair = 0;  // colour pair; 0 is white on black
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

CellStyle StyleFor(const Attr& attr, ColourMode mode);

// Colour pairs 0..PairCount(mode) - 1 and the colours of each; pair 0 is the
// terminal's default pair, set up as white on black.
int PairCount(ColourMode mode);
void PairColours(int pair, ColourMode mode, int* fg, int* bg);

}  // namespace qv
