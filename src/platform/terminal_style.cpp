#include "platform/terminal_style.h"

namespace qv {

namespace {

int Foregrounds(ColourMode mode) {
  return mode == ColourMode::kSixteen ? 16 : 8;
}

// Combination bg * n + fg to pair number: white on black takes pair 0, the
// terminal's fixed default pair, and black on black takes pair 7 in its
// place, so that n * 8 combinations need only n * 8 pairs.
int Swap07(int i) {
  return i == 7 ? 0 : i == 0 ? 7 : i;
}

}  // namespace

ColourMode ChooseColourMode(bool has_colours, int colours, int pairs) {
  if (!has_colours) return ColourMode::kNone;
  if (colours >= 16 && pairs >= PairCount(ColourMode::kSixteen)) return ColourMode::kSixteen;
  if (colours >= 8 && pairs >= PairCount(ColourMode::kEight)) return ColourMode::kEight;
  return ColourMode::kNone;
}

CellStyle StyleFor(const Attr& attr, ColourMode mode) {
  CellStyle s;
  s.blink = attr.blink;
  switch (mode) {
    case ColourMode::kSixteen:
      s.pair = Swap07(attr.bg * 16 + attr.fg + (attr.bright ? 8 : 0));
      break;
    case ColourMode::kEight:
      s.pair = Swap07(attr.bg * 8 + attr.fg);
      s.bold = attr.bright;
      break;
    case ColourMode::kNone:
      s.bold = attr.bright;
      s.reverse = attr.bg != 0;  // a coloured background shows as reversed
      break;
  }
  return s;
}

int PairCount(ColourMode mode) {
  return mode == ColourMode::kNone ? 0 : 8 * Foregrounds(mode);
}

void PairColours(int pair, ColourMode mode, int* fg, int* bg) {
  int n = Foregrounds(mode);
  int i = Swap07(pair);
  *fg = i % n;
  *bg = i / n;
}

}  // namespace qv
