/*
 * Arranges sectors on a grid of staggered columns and works out the pixel geometry for drawing
 * them. OpenMapWarps must first copy the warp lists; BuildMap then spreads outward from the centre
 * or path, level by level, recording each placement both in Grid and in the sector's Flag. The
 * pixel steps depend on each other: InitMidCords centres the occupied cells, InitCords gives cells
 * their coordinates, and InitSlopes measures directions from those. Adjacent and InitFace are
 * shared working state: DetermineAdjacents fills the one for a single cell, and the placement
 * helpers pass the search position along in the other.
 */
#include "map/map_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "database/sectors.h"
#include "navigation/one_way_warps.h"

namespace qv {

namespace {

constexpr int kWarpSlots = 7;

// Odd columns are drawn half a cell lower, so row offsets to a neighbouring column depend on
// parity: up and left is row -1 from an even column but row 0 from an odd one. Faces 0 to 5 are
// the touching cells, clockwise from the upper left.
struct Offset {
  int8_t col, row;
};
// Column and row offsets of each face: [face][0] even columns, [face][1] odd.
constexpr Offset kFaceOffsets[MaxFaces][2] = {
    {{-1, -1}, {-1, 0}},  {{0, -1}, {0, -1}},   {{1, -1}, {1, 0}},  {{1, 0}, {1, 1}},
    {{0, 1}, {0, 1}},     {{-1, 0}, {-1, 1}},   {{-2, 0}, {-2, 0}}, {{-1, -2}, {-1, -1}},
    {{1, -2}, {1, -1}},   {{2, 0}, {2, 0}},     {{1, 1}, {1, 2}},   {{-1, 1}, {-1, 2}},
    {{-2, -2}, {-2, -2}}, {{-1, -3}, {-1, -2}}, {{1, -3}, {1, -2}}, {{2, -2}, {2, -2}},
    {{2, 2}, {2, 2}},     {{1, 2}, {1, 3}},     {{-1, 2}, {-1, 3}}, {{-2, 2}, {-2, 2}},
};

// Cells whose direction from cell 0 is measured by InitSlopes.
constexpr int16_t kSlopeTargets[MaxSlopes] = {1, 13, 12, 24, 11, 33, 22};
constexpr double kRadiansPerDegree = 0.017453292222222222;

// Position 0 means no cell, so it never counts as free. A cell that Extend vacated holds -1 and is
// not free either.
bool Empty(int16_t position) {
  return position != 0 && Grid[position].Sector == 0;
}
bool HoldsSector(int16_t position) {
  return position != 0 && Grid[position].Sector > 0;
}
// The cell number of a placed sector, 0 while it has none. It is kept in a byte, so positions must
// not exceed 255.
uint8_t& FlagOf(int16_t s) {
  return MapSectors[s].Flag;
}
int16_t CounterOf(int16_t s) {
  return MapSectors[s].Counter;
}

// One placement level: the sectors to place around, and the list of the next.
struct LevelLists {
  // The capacity sums the warp counts of the listed sectors, which bounds how many sectors the
  // level after them can add.
  std::vector<int16_t> next;
  bool has_next = false;
  int capacity = 0;
};

// The first entry may be an anchor, a neighbour already on the grid; with seven warps after it the
// eight slots are just enough.
struct Placement {
  int16_t warps[8] = {};
  int16_t count = 0;
  int16_t required = 0;
  int16_t available = 0;
};

// Steps 4 to 7: the anchor, the free neighbour cells and the new warps of s.
Placement Gather(int16_t s, bool extended, LevelLists& lists) {
  Placement p;
  int16_t from = FlagOf(s);
  DetermineAdjacents(from);
  InitFace = 0;
  bool seen = false;
  // Looks for the first run of occupied neighbours; its last sector becomes the anchor when the
  // next face ends the run. With faces 2 and 3 occupied and 4 free, the anchor is the sector at
  // face 3 and placement starts at face 4.
  for (int16_t face = 0; face <= 5; ++face) {
    if (HoldsSector(Adjacent[face])) {
      p.warps[p.count] = Grid[Adjacent[face]].Sector;
      seen = true;
      InitFace = Empty(Adjacent[face + 1]) ? face + 1 : (face == 0 ? 5 : face - 1);
    } else if (seen) {
      p.count = 1;
      break;
    }
  }
  for (int16_t face = 0; face <= 5; ++face)
    if (Empty(Adjacent[face])) ++p.available;
  for (int k = 0; k < kWarpSlots; ++k) {
    // Reverse entries are negative, so sectors that merely lead here are placed too.
    int16_t w = static_cast<int16_t>(std::abs(MapSectors[s].WarpTo[k]));
    if (w == 0 || FlagOf(w) != 0) continue;
    if (LanesOnlyOn && !(Sectors[w].Switch & LaneSw)) continue;
    ++p.required;
    p.warps[p.count++] = w;
    // A second pass after Extend must not list the same sectors again.
    if (!extended) {
      if (lists.has_next) lists.next.push_back(w);
      lists.capacity += CounterOf(w);
    }
  }
  // Only six cells touch a sector, so a need for seven could never be met.
  p.required = std::min<int16_t>(p.required, 6);
  return p;
}

// Step 8: a crowded sector moves one cell outward, along its own face.
bool Extend(int16_t s, const Placement& p) {
  // Relies on Adjacent still describing the sector's present cell, as Gather left it.
  if (!ExtendOn || p.available >= p.required) return false;
  int16_t from = FlagOf(s);
  int16_t f = Grid[from].Face;
  int16_t to = Adjacent[f];
  if (!Empty(to)) return false;
  // The -1 keeps the old cell from being filled again, and drawing skips it.
  Grid[from].Sector = -1;
  Grid[to].Sector = s;
  Grid[to].Face = f % MaxFaces;
  FlagOf(s) = static_cast<uint8_t>(to);
  return true;
}

// Step 9.2: where the placement around from starts when nothing chose it.
void ChooseStartFace(int16_t from, const Placement& p) {
  if (InitFace != 0) return;
  // A single new sector carries on in the direction its parent was placed.
  if (p.required == 1) {
    int16_t f = Grid[from].Face;
    if (Empty(Adjacent[f])) InitFace = f;
  } else if (p.available == 5) {
    // With one touching cell unavailable, the search starts from the nearest occupied direction:
    // an occupied face 7 gives 7 % 6 = 1.
    for (int16_t face = 0; face < MaxFaces; ++face) {
      int16_t a = Adjacent[face];
      if (a != 0 && Grid[a].Sector != 0) {
        InitFace = face % 6;
        return;
      }
    }
  }
}

// Step 9: the new sectors into cells around from. False when no cell was left.
bool Place(int16_t from, Placement& p, int16_t level) {
  OrderWarps(p.warps, p.count);
  // The face Gather picked is useful only when the anchor is linked to the sector placed next to
  // it.
  if (!Connected(p.warps[0], p.warps[1])) InitFace = 0;
  ChooseStartFace(from, p);
  for (int16_t i = 0; i < p.count; ++i) {
    int16_t t = p.warps[i];
    if (FlagOf(t) != 0) continue;
    int16_t target;
    // The last sector around a start goes to face 5 when it is linked to the first, which closes
    // the ring beside face 0.
    if (level == 1 && i == p.count - 1 && Connected(p.warps[0], t) && Empty(Adjacent[5]))
      target = Adjacent[5];
    else
      target = SelectAdjacent(from);
    Grid[target].Sector = t;
    // SelectAdjacent leaves InitFace at the face it used, or at MaxFaces after its wider search,
    // which becomes 0 here.
    Grid[target].Face = InitFace % MaxFaces;
    ++InitFace;
    FlagOf(t) = static_cast<uint8_t>(target);
    if (target == 0) return false;
    if (p.count - 1 > p.required) continue;
    // Unlinked sectors are spread by skipping faces. Starting at face 0 with all cells free, two
    // land on 0 and 3, three on 0, 2 and 4, and four on 0, 2, 3 and 5.
    bool linked = Connected(t, i + 1 < 8 ? p.warps[i + 1] : 0) != 0;
    if (p.count == 2 && !linked)
      InitFace += 2;
    else if (p.count == 3 && !linked)
      InitFace += 1;
    else if (p.count == 4 && (i == 0 || i == 2) && !linked)
      InitFace += 1;
  }
  return true;
}

// Steps 4 to 9 for one sector of the current level.
bool PlaceAround(int16_t s, int16_t level, LevelLists& lists) {
  Placement p = Gather(s, false, lists);
  // Moving the sector changes its neighbours, so they are gathered again; its cell is also looked
  // up afresh for Place.
  if (Extend(s, p)) p = Gather(s, true, lists);
  return Place(FlagOf(s), p, level);
}

// Step 2: the centre, or the path laid diagonally.
void PlaceStart(LevelLists& lists) {
  auto put = [&](int16_t cell, int16_t s) {
    Grid[cell].Sector = s;
    FlagOf(s) = static_cast<uint8_t>(cell);
    lists.next.push_back(s);
    lists.capacity += CounterOf(s);
  };
  if (InDepth == 0) {
    if (IsSector(InSector)) put(MidPosition, InSector);
    return;
  }
  InDepth = std::min<int16_t>({InDepth, kMaxPathCells, static_cast<int16_t>(InPath.size())});
  if (InDepth == 0 || !IsSector(InPath[0])) return;
  InSector = InPath[0];
  // Backs up by half the path so that it lies around the middle: a depth of 5 starts two columns
  // left and one row up.
  int cell = MidPosition - ((InDepth - 1) / 2) * NumRows - (InDepth + 1) / 4;
  for (int16_t i = 0; i < InDepth; ++i) {
    int16_t s = InPath[i];
    // A path that returns to a sector already placed ends there, as a sector can have only one
    // cell.
    if (!IsSector(s) || FlagOf(s) != 0) break;
    put(static_cast<int16_t>(cell), s);
    // Adding a row only when leaving an odd column makes each step drop half a cell, which keeps
    // the diagonal straight.
    cell += NumRows + ColumnOf(static_cast<int16_t>(cell)) % 2;
    if (cell < 0 || cell >= NumPositions) break;
  }
}

// The map's copy of a list: the own warps of this universe from slot 0, the
// reverse entries at the end; anything else is left out.
void CopyWarps(const int16_t* stored, MapSector& m) {
  // Stored lists hold positive warps first and negative reverse entries last. With enough sectors,
  // {5, 9, 0, 0, 0, 0, -3} is copied unchanged and gives Counter 3.
  int own = 0;
  for (; own < kWarpSlots && stored[own] > 0; ++own) {
  }
  int n = 0;
  for (int k = 0; k < own; ++k)
    if (stored[k] <= NumSectors) m.WarpTo[n++] = stored[k];
  int back = kWarpSlots;
  for (int k = kWarpSlots - 1; k >= own && stored[k] < 0; --k)
    if (-stored[k] <= NumSectors) m.WarpTo[--back] = stored[k];
  m.Counter = static_cast<int8_t>(n + (kWarpSlots - back));
}

}  // namespace

bool MapSectorsReady() {
  return !MapSectors.empty() && MapSectors.size() == static_cast<size_t>(NumSectors) + 1;
}

void OpenMapWarps() {
  MapSectors.clear();
  // Without loaded sector tables the copy stays empty, and BuildMap and DrawMap then place and
  // draw no sectors.
  if (NumSectors < 1 || Sectors.size() <= static_cast<size_t>(NumSectors) ||
      Sectora.size() <= static_cast<size_t>(NumSectors))
    return;
  MapSectors.assign(static_cast<size_t>(NumSectors) + 1, MapSector{});
  // The reverse entries stand in the stored lists only while they are copied.
  InitOneWays();
  for (int16_t s = 1; s <= NumSectors; ++s) CopyWarps(Sectora[s].WarpTo, MapSectors[s]);
  UndoOneWays();
}

void CloseMapWarps() {
  MapSectors.clear();
  MapSectors.shrink_to_fit();
}

void DetermineAdjacents(int16_t position) {
  int col = ColumnOf(position), row = RowOf(position);
  for (int face = 0; face < MaxFaces; ++face) {
    const Offset& o = kFaceOffsets[face][col % 2];
    int c = col + o.col, r = row + o.row;
    bool on_grid = c >= 0 && c < NumCols && r >= 0 && r < NumRows;
    // Cells are numbered down each column. Off-grid faces get 0, the same as cell 0, so that
    // corner is never offered as a neighbour.
    Adjacent[face] = on_grid ? static_cast<int16_t>(c * NumRows + r) : 0;
  }
}

// Tries the touching faces from InitFace on, then all faces from 0, then cell numbers alternately
// above and below: from 100 that is 101, 99, 102, 98. Returns 0 when no cell is free.
int16_t SelectAdjacent(int16_t from_position) {
  for (; InitFace <= 5; ++InitFace)
    if (Empty(Adjacent[InitFace])) return Adjacent[InitFace];
  for (InitFace = 0; InitFace < MaxFaces; ++InitFace)
    if (Empty(Adjacent[InitFace])) return Adjacent[InitFace];
  int up = from_position, down = from_position;
  while (true) {
    ++up;
    if (up < NumPositions && Grid[up].Sector == 0) return static_cast<int16_t>(up);
    --down;
    if (down > 0 && Grid[down].Sector == 0) return static_cast<int16_t>(down);
    if (up >= NumPositions && down <= 0) return 0;
  }
}

// Orders sectors with more warps first and equal ones by lower number. It never reports equality,
// so the caller must handle identical arguments itself.
int16_t WarpCountSort(int16_t p1, int16_t p2) {
  if (CounterOf(p1) != CounterOf(p2)) return CounterOf(p1) > CounterOf(p2) ? -1 : 1;
  return p1 < p2 ? -1 : 1;
}

// Chains the sectors greedily so that linked ones end up side by side; the first stays put because
// it may be the anchor. If 4 links to 9 but not to 7, {4, 7, 9} becomes {4, 9, 7}.
void OrderWarps(int16_t* warps, int16_t count) {
  if (count < 2) return;
  std::vector<int16_t> rest(warps + 1, warps + count);
  for (int16_t i = 1; i < count; ++i) {
    auto pick = std::find_if(rest.begin(), rest.end(),
                             [&](int16_t w) { return Connected(warps[i - 1], w) != 0; });
    if (pick == rest.end()) pick = rest.begin();
    warps[i] = *pick;
    rest.erase(pick);
  }
}

// Counts reverse entries as well, so a one-way warp can link two sectors from either side, unlike
// in OwnWarp.
int16_t Connected(int16_t sector1, int16_t sector2) {
  if (sector1 <= 0 || sector2 <= 0 || static_cast<size_t>(sector1) >= MapSectors.size()) return 0;
  for (int16_t w : MapSectors[sector1].WarpTo)
    if (std::abs(w) == sector2) return 1;
  return 0;
}

bool OwnWarp(int16_t s, int16_t t) {
  if (s <= 0 || static_cast<size_t>(s) >= MapSectors.size()) return false;
  for (int16_t w : MapSectors[s].WarpTo) {
    // Own warps come first, so nothing after this entry can be one.
    if (w <= 0) return false;
    if (w == t) return true;
  }
  return false;
}

void BuildMap() {
  if (!MapSectorsReady()) return;
  for (MapSector& m : MapSectors) m.Flag = 0;
  Grid.fill(GRID{});
  MidPosition = NumPositions / 2;
  LevelLists lists;
  PlaceStart(lists);
  for (int16_t level = 1; level < NumLevels; ++level) {
    std::vector<int16_t> current = std::move(lists.next);
    lists.next.clear();
    // The last level lists no successors, since nothing will be placed around them.
    lists.has_next = lists.capacity != 0 && level != NumLevels - 1;
    if (lists.has_next) {
      try {
        lists.next.reserve(static_cast<size_t>(lists.capacity));
      } catch (const std::bad_alloc&) {
        lists.has_next = false;
        // When memory runs out, the level in hand is still placed and the loop then ends.
        NumLevels = level;
      }
    }
    lists.capacity = 0;
    // Sectors with many warps choose their cells first, while there is still room. Level 1 keeps
    // the order of the path.
    if (level >= 2)
      std::sort(current.begin(), current.end(),
                [](int16_t a, int16_t b) { return a != b && WarpCountSort(a, b) < 0; });
    for (int16_t s : current)
      if (!PlaceAround(s, level, lists)) return;
  }
}

void InitMidCords() {
  MidXCord = static_cast<int16_t>(((BoxesOn && InDepth == 0) ? MapWidth : MaxX) / 2);
  MidYCord = static_cast<int16_t>(MaxY / 2);
  int first = -1, last = -1;
  for (int p = 0; p < NumPositions; ++p) {
    if (Grid[p].Sector == 0) continue;
    if (first < 0) first = p;
    last = p;
  }
  if (first < 0) return;
  // Cells are numbered by column, so the first and last occupied ones give the outer columns.
  // Columns 6 and 12 add up to 18, which moves the middle left by (18 - 16) * 60 / 2 = 60.
  MidXCord -= static_cast<int16_t>(((ColumnOf(first) + ColumnOf(last) - 16) * XSpacing) / 2);
  auto occupied = [](int row, int parity) {
    for (int col = parity; col < NumCols; col += 2)
      if (Grid[col * NumRows + row].Sector != 0) return true;
    return false;
  };
  // Heights are counted in half rows, because odd columns reach half a row further down. A lone
  // sector in row 5 of an even column gives 10 and 12, whose sum of 22 needs no shift.
  int top = 0, bottom = 0;
  for (int row = 0; row < NumRows; ++row) {
    if (occupied(row, 0) || occupied(row, 1)) {
      top = occupied(row, 0) ? 2 * row : 2 * row + 1;
      break;
    }
  }
  for (int row = NumRows - 1; row >= 0; --row) {
    if (occupied(row, 0) || occupied(row, 1)) {
      bottom = occupied(row, 1) ? 2 * row + 3 : 2 * row + 2;
      break;
    }
  }
  MidYCord -= static_cast<int16_t>(((top + bottom - 22) * YSpacing) / 4);
}

void InitCords() {
  for (int16_t p = 0; p < NumPositions; ++p) {
    int col = ColumnOf(p), row = RowOf(p);
    Grid[p].XCord = static_cast<int16_t>(MidXCord + (col - MidCol) * XSpacing);
    Grid[p].YCord =
        static_cast<int16_t>(MidYCord + (row - MidRow) * YSpacing + (col % 2 ? YSpacing / 2 : 0));
  }
}

// Needs the coordinates from InitCords, and must run again whenever the spacing or radii change.
void InitSlopes() {
  for (int16_t k = 0; k < MaxSlopes; ++k) ComputeDelta(k, 0, kSlopeTargets[k]);
}

void ComputeDelta(int16_t slope, int16_t from_position, int16_t to_position) {
  SLOPE& s = Slopes[slope];
  int a = std::abs(Grid[to_position].XCord - Grid[from_position].XCord);
  int b = std::abs(Grid[to_position].YCord - Grid[from_position].YCord);
  s.XComp = static_cast<int16_t>(a);
  s.YComp = static_cast<int16_t>(b);
  double distance = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
  // Ten times the scale, so that adding 5 before dividing by 10 rounds to nearest. For a 60, b 33
  // and XRadius 20 the deltas are 18 and 10; straight directions use the exact radius instead.
  double ratio = distance > 0 ? 10.0 * XRadius / distance : 0.0;
  // Runs from 270 degrees for a vertical line to 360 for a horizontal one.
  double angle = b == 0 ? 360.0 : std::atan(static_cast<double>(a) / b) / kRadiansPerDegree + 270.0;
  s.DeltaX = b == 0 ? XRadius : static_cast<int16_t>((a * ratio + 5) / 10);
  s.DeltaY = a == 0 ? YRadius : static_cast<int16_t>((b * ratio + 5) / 10);
  // Arrow strokes are half a radius long, 45 degrees to either side of the line. A horizontal line
  // with XRadius 20 gets offsets (-7, 7) and (-7, -7).
  int h = XRadius / 2;
  s.XLeft = static_cast<int16_t>(std::trunc(std::sin((angle - 45) * kRadiansPerDegree) * h));
  s.YLeft = static_cast<int16_t>(std::trunc(std::cos((angle - 45) * kRadiansPerDegree) * h));
  s.XRight = static_cast<int16_t>(-std::trunc(std::sin((angle + 45) * kRadiansPerDegree) * h));
  s.YRight = static_cast<int16_t>(-std::trunc(std::cos((angle + 45) * kRadiansPerDegree) * h));
}

void ResetMapLayoutState() {
  NumLevels = 3;
  // The spacings are three times the radii, which leaves one radius of space between neighbouring
  // circles in a row or column.
  XRadius = 20;
  YRadius = 22;
  XSpacing = 60;
  YSpacing = 66;
  ExtendOn = 0;
  LanesOnlyOn = 0;
  BoxesOn = 1;
  InSector = 0;
  InDepth = 0;
  InPath.clear();
  Grid.fill(GRID{});
  CloseMapWarps();
}

}  // namespace qv
