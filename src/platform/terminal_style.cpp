#include "platform/terminal_style.h"

namespace qv {

namespace {
int Foregrounds(ColourMode mode) {
  return mode == ColourMode::kSixteen ? 16 : 8;
}
}  // namespace

ColourMode ChooseColourMode(bool has_colours, int colours, int pairs) {
  if (!has_colours) return ColourMode::kNone;
  if (colours >= 16 && pairs > PairCount(ColourMode::kSixteen)) return ColourMode::kSixteen;
  if (colours >= 8 && pairs > PairCount(ColourMode::kEight)) return ColourMode::kEight;
  return ColourMode::kNone;
}

CellStyle StyleFor(const Attr& attr, ColourMode mode) {
  CellStyle s;
  s.blink = attr.blink;
  switch (mode) {
    case ColourMode::kSixteen:
      s.pair = 1 + attr.bg * 16 + attr.fg + (attr.bright ? 8 : 0);
      break;
    case ColourMode::kEight:
      s.pair = 1 + attr.bg * 8 + attr.fg;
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
  *fg = (pair - 1) % n;
  *bg = (pair - 1) / n;
}

}  // namespace qv
