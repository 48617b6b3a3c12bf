#include "map/terminal_map.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "database/sectors.h"
#include "map/map_layout.h"
#include "map/map_picture.h"
#include "platform/console.h"
#include "session/screen_output.h"

namespace qv {

namespace {

constexpr int kCellWidth = 4;
constexpr int kBoxColumn = 71;  // the box column: columns 71 to 80
constexpr int kRuleColumn = 70;
constexpr int kBoxRows = 3;  // label, value, rule
constexpr char kVertical = '\xB3', kHorizontal = '\xC4', kTee = '\xC3';

void At(int col, int row, const std::string& text, const char* color) {
  Con().GotoXY(col, row);
  Con().WriteText(std::string("\x1b[") + color);
  Con().WriteText(text);
}

void DrawCell(int16_t position) {
  int16_t s = Grid[position].Sector;
  int col = TerminalColumn(position), row = TerminalRow(position);
  char number[8];
  std::snprintf(number, sizeof number, "%4d", s);
  const char* color = s == InSector                  ? "0;30;47m"
                      : (Sectors[s].Switch & LaneSw) ? "0;1;37;44m"
                                                     : "0;1;37m";
  At(col, row, number, color);
  if (NumbersOn || row + 1 > kScreenRows) return;
  std::string type(Sectors[s].PortType, strnlen(Sectors[s].PortType, 3));
  At(col + 1, row + 1, type, (std::string("0;") + PortColor[SelectColor(s)]).c_str());
}

std::string BoxValue(int box) {
  auto on_off = [](int16_t v) { return std::string(v ? "On" : "Off"); };
  switch (box) {
    case 0:
      return on_off(BoxesOn);
    case 1:
      return on_off(ExtendOn);
    case 2:
      return on_off(NumbersOn);
    case 3:
      return on_off(LanesOnlyOn);
    case 4:
      return std::to_string(InSector);
    case 5:
      return std::to_string(NumLevels - 1);
    case 6:
      return std::to_string(CharFactor - 20) + "%";
    default:
      return "";
  }
}

std::string Centred(const std::string& text, int width) {
  int pad = (width - static_cast<int>(text.size())) / 2;
  return std::string(static_cast<size_t>(std::max(pad, 0)), ' ') + text;
}

void DrawBoxes() {
  static constexpr const char* kLabels[MaxActionBoxes] = {
      "Boxes", "Extend", "Numbers", "MSL Only", "+Sector-", "+Levels-", "+Resize-", "Done"};
  int boxes = BoxesOn ? MaxActionBoxes : 1;
  for (int row = 1; row <= boxes * kBoxRows; ++row) At(kRuleColumn, row, {kVertical}, "0;31m");
  for (int b = 0; b < boxes; ++b) {
    int top = 1 + b * kBoxRows;
    int width = kScreenCols - kBoxColumn + 1;
    At(kBoxColumn, top, Centred(kLabels[b], width), "1;33m");
    At(kBoxColumn, top + 1, Centred(BoxValue(b), width), "1;33m");
    At(kRuleColumn, top + 2, std::string(1, kTee) + std::string(width, kHorizontal), "0;31m");
  }
}

// The bottom row, for the lines a text screen has no room for: the centre's
// warps, lanes in blue, ">" after a one-way warp out, "<" after a sector that
// warps in one way only.
void DrawCentreWarps() {
  if (!IsSector(InSector) || !MapSectorsReady()) return;
  Con().GotoXY(1, kScreenRows);
  Con().WriteText("\x1b[0;37m");
  std::string text = "Warps of " + std::to_string(InSector) + ":";
  Con().WriteText(text);
  int col = static_cast<int>(text.size()) + 1;
  for (int16_t w : MapSectors[InSector].WarpTo) {
    int16_t t = static_cast<int16_t>(w < 0 ? -w : w);
    if (t == 0) continue;
    bool lane = (Sectors[InSector].Switch & LaneSw) && (Sectors[t].Switch & LaneSw);
    std::string item = " " + std::to_string(t) + (w < 0 ? "<" : OwnWarp(t, InSector) ? "" : ">");
    if (col + static_cast<int>(item.size()) > kScreenCols) break;
    Con().WriteText(lane ? "\x1b[1;34m" : "\x1b[0;37m");
    Con().WriteText(item);
    col += static_cast<int>(item.size());
  }
}

}  // namespace

int TerminalColumn(int position) {
  return 1 + ColumnOf(static_cast<int16_t>(position)) * kCellWidth;
}

int TerminalRow(int position) {
  int16_t p = static_cast<int16_t>(position);
  return 1 + 2 * RowOf(p) + ColumnOf(p) % 2;
}

void DrawTerminalMap() {
  Con().WriteText("\x1b[0m");
  Con().ClrScr();
  if (MapSectorsReady())
    for (int16_t p = 0; p < NumPositions; ++p)
      if (Grid[p].Sector > 0) DrawCell(p);
  DrawBoxes();
  At(1, kScreenRows - 1, "B E N M boxes  S s sector  L l levels  i info  D Esc done", "0;37m");
  DrawCentreWarps();
  Con().WriteText("\x1b[0m");
  Con().Flush();
}

void ShowTerminalInfo(const char* text) {
  Con().WriteText("\x1b[0m");
  Con().ClrScr();
  At(1, 1, text, "1;37m");
  Con().WriteText("\x1b[0m");
  Con().Flush();
}

}  // namespace qv
