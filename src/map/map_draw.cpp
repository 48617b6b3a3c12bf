// The map's picture: sector circles, warp lines, the action boxes and the
// details of the centre sector.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/sectors.h"
#include "map/map_layout.h"
#include "map/map_picture.h"
#include "session/game_state.h"
#include "session/screen_output.h"

namespace qv {

using gfx::Font;
using gfx::HJust;
using gfx::VJust;

namespace {

gfx::Canvas& Cv() {
  return Picture().canvas;
}

// One of the three-character fields of a sector record.
std::string Field(const char (&f)[4]) {
  // Stopping at three characters copes with a record field that fills its space without a
  // terminator.
  return std::string(f, strnlen(f, 3));
}

// Hides the pointer for as long as it lives.
struct PointerHidden {
  // These scopes nest: DrawMap holds one while the BOX constructor and Draw take their own, so
  // each hide needs its matching show.
  PointerHidden() { Picture().mouse.mHide(); }
  ~PointerHidden() { Picture().mouse.mShow(); }
};

// Keeps the viewport and puts it back.
struct ViewportKept {
  gfx::Viewport saved = Cv().GetViewport();
  ~ViewportKept() { Cv().SetViewport(saved); }
};

void Text(int x, int y, const std::string& s, int color) {
  Cv().SetColor(color);
  Cv().OutTextXY(x, y, s);
}

// Step 4 of a sector: the fighter and robbery marks above its number.
void DrawMarks(int16_t s, int x, int y) {
  const SECTORS& r = Sectors[s];
  int tw = Cv().TextWidth("T");
  // RobDay 0 counts as no robbery. With RunDay 120 and RobDay 117 the mark reads 3, to the right
  // of the "f" or alone in the middle.
  std::string days = std::to_string(RunDay - r.RobDay);
  if (r.Fighters != 0 && r.RobDay != 0) {
    Text(x - tw, y, "f", 12);
    Text(x + tw, y, days, 10);
  } else if (r.Fighters != 0) {
    Text(x, y, "ftr", 12);
  } else if (r.RobDay != 0) {
    Text(x, y, days, 10);
  }
}

// Matches on absolute components, so one entry serves a direction and its mirror images. An
// unlisted direction is computed into the extra slot at MaxSlopes, which the next such line
// overwrites; that index also tells DrawLine that the line may have to bend.
int16_t SlopeFor(int a, int b, int16_t from, int16_t to) {
  for (int16_t k = 0; k < MaxSlopes; ++k)
    if (Slopes[k].XComp == std::abs(a) && Slopes[k].YComp == std::abs(b)) return k;
  ComputeDelta(MaxSlopes, from, to);
  return MaxSlopes;
}

// The cell holding a sector whose centre is exactly (x, y), or -1.
int CellAt(int x, int y) {
  for (int p = 0; p < NumPositions; ++p)
    if (Grid[p].Sector > 0 && Grid[p].XCord == x && Grid[p].YCord == y) return p;
  return -1;
}

// Step 6 of a line: a sector between the two cells of an odd direction.
bool SectorInTheWay(int xf, int yf, int xt, int yt) {
  // The strides are one column and half a row, because odd columns sit half a row lower. Both end
  // cells are left out: from x 100 to 280 with XSpacing 60, only 160 and 220 are tried. For a
  // slanted line the whole inside of the rectangle is searched, not just the points on the line.
  int sx = xt > xf ? XSpacing : xt < xf ? -XSpacing : 0;
  int sy = yt > yf ? YSpacing / 2 : yt < yf ? -YSpacing / 2 : 0;
  if (sx == 0 && sy == 0) return false;
  auto before = [](int v, int end, int step) { return step > 0 ? v < end : v > end; };
  // An axis without a stride gets a single pass at its own coordinate.
  for (int x = sx ? xf + sx : xf; sx ? before(x, xt, sx) : x == xf; x += sx ? sx : 1) {
    for (int y = sy ? yf + sy : yf; sy ? before(y, yt, sy) : y == yf; y += sy ? sy : 1)
      if (CellAt(x, y) >= 0) return true;
    if (sx == 0) break;
  }
  return false;
}

}  // namespace

MapPicture& Picture() {
  static MapPicture picture;
  return picture;
}

// Right and Bottom are cut to the screen, while Width and Height keep the full box size. Eight
// boxes 26 high from top 0 end at 207 if the screen reaches that far.
BOX::BOX(int16_t number_across, int16_t number_down, int16_t width, int16_t height, int16_t left,
         int16_t top, int16_t color)
    : NumberAcross(number_across),
      NumberDown(number_down),
      Number(static_cast<int16_t>(number_across * number_down)),
      Width(width),
      Height(height),
      Minimum(std::min(width, height)),
      Left(left),
      Top(top),
      Right(static_cast<int16_t>(std::min(left + width * number_across - 1, int{MaxX}))),
      Bottom(static_cast<int16_t>(std::min(top + height * number_down - 1, int{MaxY}))),
      Color(color) {
  PointerHidden hidden;
  ClearArea(Left, Top, Right, Bottom);
  for (int16_t i = 0; i < Number; ++i) Draw(i, Color);
}

// Destruction erases the screen area, so an old BOX must be gone before a replacement draws on the
// same place, or it wipes the new one.
BOX::~BOX() {
  PointerHidden hidden;
  ClearArea(Left, Top, Right, Bottom);
}

void BOX::ClearArea(int left, int top, int right, int bottom) {
  ViewportKept kept;
  Cv().SetViewport(left, top, right, bottom, true);
  Cv().ClearViewport();
}

int16_t BOX::MidX(int16_t box) const {
  return static_cast<int16_t>(Width * (box % NumberAcross) + Left + Width / 2);
}

// Boxes are numbered from 0 along each row. In a single column of boxes 26 high from top 0, box 3
// has its middle at 78 + 13 = 91.
int16_t BOX::MidY(int16_t box) const {
  return static_cast<int16_t>(Height * (box / NumberAcross) + Top + Height / 2);
}

// Gives the box number under a screen point, or -1 outside. With one column of boxes 26 high from
// top 0, y 60 falls in box 60 / 26 = 2.
int16_t BOX::CursorIn(int16_t x, int16_t y, int16_t acknowledge) const {
  (void)acknowledge;
  if (x < Left || x > Left + Width * NumberAcross - 1 || y < Top ||
      y > Top + Height * NumberDown - 1)
    return -1;
  return static_cast<int16_t>((x - Left) / Width + ((y - Top) / Height) * NumberAcross);
}

void BOX::Draw(int16_t box, int16_t color) {
  PointerHidden hidden;
  ViewportKept kept;
  // Box corners are screen coordinates, so the caller's viewport must not shift or clip the frame.
  Cv().SetViewport(0, 0, MaxX, MaxY, true);
  int left = Left + Width * (box % NumberAcross), top = Top + Height * (box / NumberAcross);
  Cv().SetColor(color);
  Cv().SetLineThickness(1);
  Cv().Rectangle(left, top, std::min(left + Width - 1, int{MaxX}),
                 std::min(top + Height - 1, int{MaxY}));
}

void BOX::Clear(int16_t box) {
  PointerHidden hidden;
  int left = Left + Width * (box % NumberAcross), top = Top + Height * (box / NumberAcross);
  ClearArea(left, top, left + Width - 1, top + Height - 1);
}

void BOX::Text(int16_t box, const char* text, int16_t line, int16_t half) {
  const gfx::Viewport& v = Cv().GetViewport();
  Cv().SetTextJustify(HJust::kLeft, VJust::kTop);
  int th = Cv().TextHeight("T");
  int x = MidX(box) - Cv().TextWidth(text) / 2 - v.left;
  int y = MidY(box) + line * th - half * (th / 2) - EGAModeOn + 1 - v.top;
  Cv().OutTextXY(x, y, text);
}

// The cell must hold a sector number above 0, since it indexes the sector tables; DrawMap skips
// the other cells.
void DrawSector(int16_t position) {
  int x = Grid[position].XCord, y = Grid[position].YCord;
  int16_t s = Grid[position].Sector;
  const SECTORS& r = Sectors[s];
  Cv().SetTextJustify(HJust::kCentre, VJust::kCentre);
  Cv().SetTextStyle(Font::kSmall, 0);
  Cv().SetUserCharSize(CharFactor, 100, CharFactor, 100);
  int color = (r.Switch & BustedSw) ? GPortColor[1] : GPortColor[SelectColor(s)];
  Cv().SetColor(color);
  Cv().SetLineThickness(s == InSector ? 3 : 1);
  Cv().Ellipse(x, y, XRadius, YRadius);
  const int16_t* warps = MapSectors[s].WarpTo;
  // A second ring marks a sector with exactly one warp out and no reverse entry. Reverse entries
  // sit in the last slots, so a sector that can also be entered one-way fails this test.
  if (warps[0] != 0 && std::all_of(warps + 1, warps + 7, [](int16_t w) { return w == 0; })) {
    Cv().SetLineThickness(1);
    Cv().Ellipse(x, y, XRadius - 3, YRadius - 3);
  }
  Cv().SetLineThickness(1);
  int th = Cv().TextHeight("T");
  std::string number = std::to_string(s);
  if (NumbersOn) {
    // Numbers up to 999 are drawn larger than four-digit ones: at CharFactor 120 the scale is
    // 120/65 against 120/75. The other text lines are skipped in this mode.
    Cv().SetUserCharSize(CharFactor, s < 1000 ? 65 : 75, CharFactor, s < 1000 ? 65 : 75);
    Text(x, y - 2, number, 15);
    return;
  }
  // Four text lines share the circle, at -3/2, -1/2, +1/2 and +3/2 text heights from y - 2; with a
  // height of 8 that is -12, -4, 4 and 12.
  Text(x, y - 2 - th / 2, number, 15);
  Text(x, y - 2 + th / 2, Field(r.PortType), color);
  if (Field(r.Notation) != "   ") Text(x, y - 2 + 3 * th / 2, Field(r.Notation), 11);
  DrawMarks(s, x, y - 2 - 3 * th / 2);
}

void DrawLine(int16_t from_position, int16_t to_position) {
  int16_t f = Grid[from_position].Sector, t = Grid[to_position].Sector;
  int xf = Grid[from_position].XCord, yf = Grid[from_position].YCord;
  int xt = Grid[to_position].XCord, yt = Grid[to_position].YCord;
  int a = xt - xf, b = yt - yf;
  int16_t k = SlopeFor(a, b, from_position, to_position);
  // A copy, because the signs are turned below and the shared table must keep its absolute
  // directions.
  SLOPE s = Slopes[k];
  if (a < 0) s.DeltaX = -s.DeltaX, s.XLeft = -s.XLeft, s.XRight = -s.XRight;
  if (b < 0) s.DeltaY = -s.DeltaY, s.YLeft = -s.YLeft, s.YRight = -s.YRight;
  bool lane = (Sectors[f].Switch & LaneSw) && (Sectors[t].Switch & LaneSw);
  Cv().SetColor(lane ? 9 : 15);
  Cv().SetLineThickness(lane ? 3 : 1);
  // The deltas reach from a centre to the rim of its circle, so the line stays outside both
  // sectors.
  int x1 = xf + s.DeltaX, y1 = yf + s.DeltaY, x2 = xt - s.DeltaX, y2 = yt - s.DeltaY;
  // A head is drawn at the end that has no warp back, so a one-way warp points at its destination
  // and a two-way warp has no heads.
  if (!OwnWarp(f, t)) {
    Cv().Line(x1 - s.XLeft, y1 - s.YLeft, x1, y1);
    Cv().Line(x1 - s.XRight, y1 - s.YRight, x1, y1);
  }
  if (!OwnWarp(t, f)) {
    Cv().Line(x2 + s.XLeft, y2 + s.YLeft, x2, y2);
    Cv().Line(x2 + s.XRight, y2 + s.YRight, x2, y2);
  }
  if (k == MaxSlopes && SectorInTheWay(xf, yf, xt, yt)) {
    int bx = (xf + xt) / 2, by = (yf + yt) / 2;
    // The bend is pushed half a cell aside, left for a steep line and up for a flat one. From
    // (100,100) to (220,364) the midpoint (160,232) becomes (130,232) when XSpacing is 60.
    if (std::abs(xf - xt) < std::abs(yf - yt))
      bx -= XSpacing / 2;
    else
      by -= YSpacing / 2;
    Cv().Line(x1, y1, bx, by);
    Cv().Line(bx, by, x2, y2);
    return;
  }
  Cv().Line(x1, y1, x2, y2);
}

void PrintDetail() {
  if (!ActionBox || !IsStoredSector(InSector)) return;
  ViewportKept kept;
  Cv().SetTextStyle(Font::kBitmap, 0);
  int th = Cv().TextHeight("T"), tw = Cv().TextWidth("T");
  // The panel starts just under the last action box and is eight text lines high; the coordinates
  // below are relative to it.
  Cv().SetViewport(ActionBox->Left, ActionBox->Bottom + 1, MaxX, ActionBox->Bottom + 8 * th, true);
  Cv().ClearViewport();
  Cv().SetTextJustify(HJust::kCentre, VJust::kTop);
  Text(ActionBox->Width / 2, th / 2, std::to_string(InSector), 15);
  Cv().SetTextJustify(HJust::kLeft, VJust::kTop);
  auto pair = [&](int y, const char* label, const std::string& value, int color) {
    Text(tw, y, label, 7);
    Text(tw + Cv().TextWidth(label), y, value, color);
  };
  pair(2 * th + 2, "Pct ", Field(Sectors[InSector].Percentage), 11);
  const uint16_t* q = Sectora[InSector].Quantities;
  if (static_cast<uint16_t>(q[0] + q[1] + q[2]) == 0) return;
  char v[3][8];
  // A 16-bit quantity has at most five digits, which fits the eight bytes with its terminator.
  for (int i = 0; i < 3; ++i) std::snprintf(v[i], sizeof v[i], "%5u", unsigned{q[i]});
  pair(3 * th + 4, "F:", v[0], 10);
  pair(4 * th + 6, "O:", v[1], 14);
  pair(5 * th + 8, "E:", v[2], 13);
}

// ActionBox must exist already, since its boxes give the text positions. Box 7 has a label only;
// the others show their label above the middle and the current setting below.
void CreateActionIcon(int16_t box) {
  static constexpr const char* kLabels[MaxActionBoxes] = {
      "Boxes", "Extend", "Numbers", "MSL Only", "+Sector-", "+Levels-", "+Resize-", "Done"};
  Cv().SetTextJustify(HJust::kCentre, VJust::kCentre);
  Cv().SetColor(ActionTextColor);
  Cv().SetTextStyle(Font::kBitmap, 1);
  int mx = ActionBox->MidX(box), my = ActionBox->MidY(box);
  int h = Cv().TextHeight("T") / 2 + 1;
  if (box == 7) {
    Cv().OutTextXY(mx, my, kLabels[7]);
    return;
  }
  auto on_off = [](int16_t v) { return std::string(v ? "On" : "Off"); };
  std::string value;
  switch (box) {
    case 0:
      value = on_off(BoxesOn);
      break;
    case 1:
      value = on_off(ExtendOn);
      break;
    case 2:
      value = on_off(NumbersOn);
      break;
    case 3:
      value = on_off(LanesOnlyOn);
      break;
    case 4:
      value = std::to_string(InSector);
      break;
    case 5:
      // The first level is the starting sector or path itself, so NumLevels 3 is shown as 2.
      value = std::to_string(NumLevels - 1);
      break;
    default:
      // The default CharFactor of 120 is shown as 100%.
      value = std::to_string(CharFactor - 20) + "%";
      break;
  }
  Cv().OutTextXY(mx, my - h, kLabels[box]);
  Cv().OutTextXY(mx, my + h, value);
}

void InitActionBoxes() {
  PointerHidden hidden;
  ViewportKept kept;
  Cv().SetViewport(0, 0, MaxX, MaxY, true);
  // The new BOX draws itself before the assignment destroys a previous one, so ActionBox has to be
  // empty here; DrawMap resets it first.
  ActionBox = std::make_unique<BOX>(1, NumActionBoxes, static_cast<int16_t>(MaxX - MapWidth), 26,
                                    MapWidth, 0, ActionBoxColor);
  for (int16_t i = 0; i < NumActionBoxes; ++i) CreateActionIcon(i);
}

void DrawMap() {
  PointerHidden hidden;
  ActionBox.reset();
  Cv().SetViewport(0, 0, MaxX, MaxY, true);
  Cv().ClearDevice();
  if (MapSectorsReady()) {
    for (int16_t p = 0; p < NumPositions; ++p) {
      int16_t s = Grid[p].Sector;
      if (s <= 0) continue;
      DrawSector(p);
      // Own warps fill the front of the list, so the first zero or negative entry ends them. A
      // Flag of 0 means the target has no cell and gets no line.
      for (int16_t w : MapSectors[s].WarpTo) {
        if (w <= 0) break;
        if (MapSectors[w].Flag != 0) DrawLine(p, MapSectors[w].Flag);
      }
    }
  }
  // With the boxes off, box 0 alone remains, showing that setting.
  NumActionBoxes = BoxesOn ? MaxActionBoxes : 1;
  InitActionBoxes();
  if (BoxesOn && IsStoredSector(InSector) && Field(Sectors[InSector].Percentage) != "   ")
    PrintDetail();
}

void ResetMapPictureState() {
  NumbersOn = 0;
  CharFactor = 120;
  NumActionBoxes = MaxActionBoxes;
  // This erases the box area on the canvas as well, through the BOX destructor.
  ActionBox.reset();
}

}  // namespace qv
