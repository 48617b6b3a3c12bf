// Which sector goes into which cell, the reverse entries of one-way warps, and
// the screen places of the cells.
#include <cstring>

#include "map_fixture.h"

namespace qvtest {
namespace {

using Cellmap = std::map<int16_t, int16_t>;

// One universe and the cells its map must fill. Cells are numbered down the columns, eleven to a
// column, with both counted from 0: 93 = 8 * 11 + 5 is column 8, row 5, where the centre goes. Odd
// columns lie half a row lower, so 93 touches 92 and 94 in its own column, 81 and 82 on the left,
// 103 and 104 on the right.
struct LayoutCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and must work through the
  // static helpers of MapTest.
  void (*universe)();
  int16_t centre;
  int16_t extend;
  Cellmap cells;  // sector -> cell
};

// Sectors 2..8 all warp only to and from 1.
void Star() {
  for (int16_t s = 2; s <= 8; ++s) {
    MapTest::Append(1, s);
    MapTest::Append(s, 1);
  }
}

class LayoutTable : public MapTest, public ::testing::WithParamInterface<LayoutCase> {};

// The whole map is compared, so a sector placed in addition fails the case as much as a missing or
// misplaced one.
TEST_P(LayoutTable, PlacesEverySectorInItsCell) {
  Universe(40);
  GetParam().universe();
  // Has to be set before the build, which decides about moving crowded sectors while it places
  // them.
  qv::ExtendOn = GetParam().extend;
  BuildAround(GetParam().centre);
  EXPECT_EQ(Cells(), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Universes, LayoutTable,
    ::testing::Values(
        LayoutCase{"NoWarps", [] {}, 5, 0, {{5, 93}}},
        // Two unconnected neighbours are laid apart, two connected side by side.
        LayoutCase{"TwoApart",
                   [] {
                     // 2 and 3 share no warp, so they take opposite sides of 93: 81 is its upper
                     // left neighbour, 104 its lower right one.
                     MapTest::Link(1, 2);
                     MapTest::Link(1, 3);
                   },
                   1,
                   0,
                   {{1, 93}, {2, 81}, {3, 104}}},
        LayoutCase{"TwoTogether",
                   [] {
                     // The warp between 2 and 3 puts them in 81 and 82, which touch each other as
                     // well as 93.
                     MapTest::Link(1, 2);
                     MapTest::Link(1, 3);
                     MapTest::Link(2, 3);
                   },
                   1,
                   0,
                   {{1, 93}, {2, 81}, {3, 82}}},
        // Seven warps: six neighbours, the seventh two columns to the left.
        LayoutCase{"MoreWarpsThanNeighbours",
                   Star,
                   1,
                   0,
                   {{1, 93}, {2, 81}, {3, 92}, {4, 103}, {5, 104}, {6, 94}, {7, 82}, {8, 71}}},
        // A one-way warp into the centre still brings its source next to it.
        LayoutCase{"OneWayIntoCentre", [] { MapTest::Warps(2, {1}); }, 1, 0, {{1, 93}, {2, 81}}},
        // Sector 2 has six new warps and five free neighbours.
        LayoutCase{"Crowded",
                   [] {
                     // 2 lands in 81, whose neighbours are 70, 71, 80, 82, 92 and 93. The centre
                     // holds 93, so sectors 10 to 14 fill the other five and 15 goes to 59, two
                     // columns left of 81 in the same row.
                     MapTest::Link(1, 2);
                     for (int16_t s = 10; s <= 15; ++s) MapTest::Link(2, s);
                   },
                   1,
                   0,
                   {{1, 93}, {2, 81}, {10, 82}, {11, 71}, {12, 70}, {13, 80}, {14, 92}, {15, 59}}},
        // The same with extension: 2 moves out along its face and leaves -1.
        LayoutCase{"CrowdedExtended",
                   [] {
                     // 2 moves from 81 to 70, the next cell in the direction from 93 to 81. Its
                     // six new sectors then spread around 70 just as they did around 81, and the
                     // last lands two columns further left, in 48 = 70 - 22.
                     MapTest::Link(1, 2);
                     for (int16_t s = 10; s <= 15; ++s) MapTest::Link(2, s);
                   },
                   1,
                   1,
                   {{1, 93}, {2, 70}, {10, 71}, {11, 59}, {12, 58}, {13, 69}, {14, 80}, {15, 48}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cells() keeps only sectors above 0, so the layout table cannot show the -1 left behind; here it
// is read from the grid itself. Face 0 leads from 93 to 81 and again from 81 to 70, so the moved
// sector keeps that face.
TEST_F(MapTest, AnExtendedSectorLeavesItsOldCellOccupiedButUndrawn) {
  Universe(40);
  Link(1, 2);
  for (int16_t s = 10; s <= 15; ++s) Link(2, s);
  qv::ExtendOn = 1;
  BuildAround(1);
  EXPECT_EQ(qv::Grid[81].Sector, -1);
  EXPECT_EQ(qv::Grid[70].Face, 0);
}

struct ReverseCase {
  const char* name;
  void (*universe)();
  int16_t sector;
  std::vector<int16_t> list;
};

class ReverseEntries : public MapTest, public ::testing::WithParamInterface<ReverseCase> {};

// The map works on its own seven-slot lists in MapSectors. A warp that leads only one way into a
// sector is entered there as the negative number of its source, and the stored lists must come out
// of opening and closing unchanged.
TEST_P(ReverseEntries, OneWayWarpsAreAddedBackwardsFromTheEnd) {
  Universe(40);
  GetParam().universe();
  qv::SECTORA before[41];
  std::memcpy(before, qv::Sectora.data(), sizeof before);
  qv::OpenMapWarps();
  EXPECT_EQ(MapWarps(GetParam().sector), GetParam().list);
  // Counter includes the negative entries: the list 5, 0, 0, 0, 0, -3, -2 counts 3.
  int16_t nonzero = 0;
  for (int16_t w : GetParam().list) nonzero += w != 0;
  EXPECT_EQ(qv::MapSectors[GetParam().sector].Counter, nonzero);
  qv::CloseMapWarps();
  EXPECT_EQ(std::memcmp(before, qv::Sectora.data(), sizeof before), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, ReverseEntries,
                         ::testing::Values(ReverseCase{"TwoWayAddsNothing",
                                                       [] { MapTest::Link(1, 2); },
                                                       1,
                                                       {2, 0, 0, 0, 0, 0, 0}},
                                           ReverseCase{"TwoOneWaysIn",
                                                       [] {
                                                         // 1 has one warp of its own, in the first slot. The
                                                         // reverse entry for 2 takes the last slot and the
                                                         // one for 3 the slot before it, so own warps and
                                                         // reverse entries grow towards each other.
                                                         MapTest::Warps(1, {5});
                                                         MapTest::Warps(2, {1});
                                                         MapTest::Warps(3, {1});
                                                       },
                                                       1,
                                                       {5, 0, 0, 0, 0, -3, -2}},
                                           ReverseCase{"FullListTakesNoMore",
                                                       [] {
                                                         // All seven slots hold own warps. The reverse entry
                                                         // for 2 is dropped rather than overwriting one of
                                                         // them.
                                                         MapTest::Warps(1, {4, 5, 6, 7, 8, 9, 10});
                                                         MapTest::Warps(2, {1});
                                                       },
                                                       1,
                                                       {4, 5, 6, 7, 8, 9, 10}},
                                           ReverseCase{"LastFreeSlot",
                                                       [] {
                                                         // Six own warps leave one slot. 2 gets it and 3
                                                         // finds none, so the lower numbered source wins.
                                                         MapTest::Warps(1, {4, 5, 6, 7, 8, 9});
                                                         MapTest::Warps(2, {1});
                                                         MapTest::Warps(3, {1});
                                                       },
                                                       1,
                                                       {4, 5, 6, 7, 8, 9, -2}},
                                           // A stored entry beyond the universe is not the map's.
                                           ReverseCase{"OutOfRangeDropped",
                                                       [] {
                                                         // 900 lies above the 40 sectors, and 2 moves up into
                                                         // the first slot, so no gap stays in front of a
                                                         // valid warp.
                                                         MapTest::Warps(1, {900, 2});
                                                       },
                                                       1,
                                                       {2, 0, 0, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The one-way warp from 2 matters here: it makes the map add a reverse entry for 1, which must not
// reach the stored lists.
TEST_F(MapTest, AMapLeavesTheStoredWarpListsAndMarksAlone) {
  Universe(40);
  Warps(2, {1});
  Link(1, 3);
  // The map keeps its marks in the Flag of MapSectors. This one belongs to the stored sector and
  // is checked by itself, since the comparison below covers Sectora only.
  qv::Sectors[7].Flag = 5;
  qv::SECTORA before[41];
  std::memcpy(before, qv::Sectora.data(), sizeof before);
  BuildAround(1);
  qv::CloseMapWarps();
  EXPECT_EQ(std::memcmp(before, qv::Sectora.data(), sizeof before), 0);
  EXPECT_EQ(qv::Sectors[7].Flag, 5);
}

struct PathCase {
  int16_t length;
  std::vector<std::pair<int, int16_t>> cells;  // (index in the path, cell)
  int16_t placed;
};

class PathLayout : public MapTest, public ::testing::WithParamInterface<PathCase> {};

// Path sectors start at 20 so that an index in the path cannot be mistaken for a sector number.
// The longest path, 22 sectors, ends at 41, hence the larger universe.
TEST_P(PathLayout, IsLaidDiagonallyAcrossTheGrid) {
  Universe(100);
  std::vector<int16_t> path;
  for (int16_t i = 0; i < GetParam().length; ++i) {
    path.push_back(static_cast<int16_t>(20 + i));
    if (i > 0) Link(path[i - 1], path[i]);
  }
  // One level keeps neighbours off the map. Otherwise the sector after the last one placed of a
  // path that is too long could come in as a neighbour and change the count.
  qv::NumLevels = 1;
  BuildPath(path);
  Cellmap cells = Cells();
  // Looking up a sector that was not placed inserts it with cell 0, which matches none of the
  // expected cells, so the check fails as it should.
  for (auto [index, cell] : GetParam().cells) EXPECT_EQ(cells[path[index]], cell) << index;
  EXPECT_EQ(static_cast<int16_t>(cells.size()), GetParam().placed);
  // BuildPath sets only the path and its length; the build itself makes the first path sector the
  // centre.
  EXPECT_EQ(qv::InSector, 20);
}

// Each step goes one column right and half a row down, adding 11 from an even column and 12 from
// an odd one. From cell 1 sixteen steps add 8 * 11 + 8 * 12 = 184 and end in 185. Shorter paths
// are laid around 93 on the same diagonal: lengths 3 and 4 both begin one step before it, in 81.
INSTANTIATE_TEST_SUITE_P(Lengths, PathLayout,
                         ::testing::Values(PathCase{1, {{0, 93}}, 1},
                                           PathCase{3, {{0, 81}, {1, 93}, {2, 104}}, 3},
                                           PathCase{4, {{0, 81}, {3, 116}}, 4},
                                           // Longer than the grid: the first 17, corner to corner.
                                           PathCase{17, {{0, 1}, {1, 12}, {2, 24}, {16, 185}}, 17},
                                           PathCase{22, {{0, 1}, {16, 185}}, 17}));

TEST_F(MapTest, APathMapPlacesTheNeighboursOfThePath) {
  Universe(100);
  Link(20, 21);
  Link(21, 22);
  Link(21, 50);
  qv::NumLevels = 2;
  BuildPath({20, 21, 22});
  Cellmap cells = Cells();
  // Must stop the test: a lookup of a missing 50 would yield 0, and Adjacent also uses 0 for faces
  // off the grid, so the search below could succeed by accident.
  ASSERT_TRUE(cells.count(50));
  // Adjacent reaches past the six touching cells, so this asks for 50 to be near 21, not
  // necessarily beside it.
  qv::DetermineAdjacents(cells[21]);
  EXPECT_NE(std::find(qv::Adjacent.begin(), qv::Adjacent.end(), cells[50]), qv::Adjacent.end());
}

TEST_F(MapTest, OneLevelPlacesOnlyTheCentre) {
  Universe(40);
  Star();
  // The centre itself is level 1, so its seven neighbours would need a second level.
  qv::NumLevels = 1;
  BuildAround(1);
  EXPECT_EQ(Cells(), (Cellmap{{1, 93}}));
}

TEST_F(MapTest, LanesOnlyPlacesTheCentreAndOnlyLaneSectorsAroundIt) {
  Universe(40);
  Star();
  // Only 3 and 6 become lane sectors. The centre does not, yet it has to stay on the map.
  qv::Sectors[3].Switch |= qv::LaneSw;
  qv::Sectors[6].Switch |= qv::LaneSw;
  qv::LanesOnlyOn = 1;
  BuildAround(1);
  Cellmap cells = Cells();
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_TRUE(cells.count(1) && cells.count(3) && cells.count(6));
}

TEST_F(MapTest, ACentreOutsideTheUniversePlacesNothing) {
  Universe(40);
  // Valid centres are 1 to 40: one just below, one just above and a negative number.
  for (int16_t centre : {0, 41, -3}) {
    BuildAround(centre);
    EXPECT_TRUE(Cells().empty()) << centre;
  }
}

TEST_F(MapTest, EveryWarpLevelIsPlacedUpToTheLevels) {
  Universe(40);
  for (int16_t s = 1; s < 10; ++s) Link(s, static_cast<int16_t>(s + 1));  // a chain
  qv::NumLevels = 4;
  BuildAround(1);
  Cellmap cells = Cells();
  EXPECT_EQ(cells.size(), 4u);
  EXPECT_TRUE(cells.count(4) && !cells.count(5));
  // A single new sector continues straight on, along the face it came by.
  EXPECT_EQ(cells[2], 81);
  EXPECT_EQ(cells[3], 70);
  EXPECT_EQ(cells[4], 58);
}

// A cell, a face number and the cell that face leads to, with 0 for a face that leaves the grid.
struct AdjacentCase {
  int16_t position;
  int16_t face;
  int16_t cell;
};

class Adjacents : public MapTest, public ::testing::WithParamInterface<AdjacentCase> {};

TEST_P(Adjacents, FaceLeadsToItsCellOrOffTheGrid) {
  qv::DetermineAdjacents(GetParam().position);
  EXPECT_EQ(qv::Adjacent[GetParam().face], GetParam().cell);
}

// The same face has a different offset in even and odd columns, so both 93 and 81 are tried: face
// 3 adds 11 to the one and 12 to the other. At the edges the result must be 0, not the next
// number: 10 is the bottom of its column, and 11 is the top of the next one, not the cell below.
INSTANTIATE_TEST_SUITE_P(
    Faces, Adjacents,
    ::testing::Values(AdjacentCase{93, 0, 81}, AdjacentCase{93, 3, 104}, AdjacentCase{93, 5, 82},
                      AdjacentCase{81, 0, 70}, AdjacentCase{81, 3, 93}, AdjacentCase{81, 5, 71},
                      AdjacentCase{93, 6, 71}, AdjacentCase{93, 13, 79}, AdjacentCase{81, 17, 95},
                      AdjacentCase{11, 18, 3}, AdjacentCase{22, 19, 2}, AdjacentCase{11, 19, 0},
                      AdjacentCase{0, 0, 0}, AdjacentCase{186, 3, 0}, AdjacentCase{10, 4, 0}));

TEST_F(MapTest, ANewSectorGoesToTheNearestFreeCellOnceTheRingsAreFull) {
  for (qv::GRID& g : qv::Grid) g.Sector = 7;
  qv::Grid[150].Sector = 0;
  qv::Grid[30].Sector = 0;
  // SelectAdjacent takes its first candidates from the Adjacent list, so that has to be filled for
  // the same cell beforehand.
  qv::DetermineAdjacents(93);
  qv::InitFace = 0;
  EXPECT_EQ(qv::SelectAdjacent(93), 150);  // 57 cells up, 63 down
  qv::Grid[150].Sector = 7;
  EXPECT_EQ(qv::SelectAdjacent(93), 30);
  qv::Grid[30].Sector = 7;
  // With no cell free the answer is 0, the value that also stands for no cell in Adjacent.
  EXPECT_EQ(qv::SelectAdjacent(93), 0);
}

TEST_F(MapTest, OrderWarpsChainsConnectedSectors) {
  Universe(40);
  Link(1, 9);
  Link(9, 5);
  int16_t warps[4] = {1, 5, 7, 9};
  qv::OpenMapWarps();
  // From 1 the chain goes to 9, its only partner in the list, and from there to 5. 7 has no warp
  // to the others and comes last.
  qv::OrderWarps(warps, 4);
  EXPECT_EQ(std::vector<int16_t>(warps, warps + 4), (std::vector<int16_t>{1, 9, 5, 7}));
}

TEST_F(MapTest, LevelsAreSortedByWarpCountThenNumber) {
  Universe(40);
  Warps(3, {1, 2});
  Warps(4, {1, 2, 5});
  Warps(5, {1, 2});
  qv::OpenMapWarps();
  // The result is that of a sort comparison: negative puts the first argument in front. 4 has
  // three warps against two for 3, so the larger count comes first.
  EXPECT_EQ(qv::WarpCountSort(4, 3), -1);
  EXPECT_EQ(qv::WarpCountSort(3, 4), 1);
  // 5 counts the reverse entry of 4's one-way warp: a tie, broken by number.
  EXPECT_EQ(qv::MapSectors[5].Counter, 3);
  EXPECT_EQ(qv::WarpCountSort(4, 5), -1);
  EXPECT_EQ(qv::WarpCountSort(5, 4), 1);
}

// Half of the map's width 569 gives 284 with the boxes, half of 639 gives 319 without them. The
// path map uses the full width even with the boxes on. Its two sectors lie in neighbouring
// columns, 60 apart across and 33 down, so the middle moves by half of each: 319 - 30 = 289 and
// 239 - 16 = 223.
struct CentringCase {
  const char* name;
  int16_t boxes;
  bool path;
  int16_t mid_x, mid_y;
};

class Centring : public MapTest, public ::testing::WithParamInterface<CentringCase> {};

TEST_P(Centring, TheMapIsCentredOnWhatItHolds) {
  Universe(40);
  Link(1, 2);
  Link(1, 3);
  qv::BoxesOn = GetParam().boxes;
  if (GetParam().path) {
    qv::NumLevels = 1;
    BuildPath({1, 2});
  } else {
    BuildAround(1);
  }
  EXPECT_EQ(qv::MidXCord, GetParam().mid_x);
  EXPECT_EQ(qv::MidYCord, GetParam().mid_y);
}

// Around 1: cells 81, 93, 104 balance; the path 1, 2 sits in columns 8 and 9.
INSTANTIATE_TEST_SUITE_P(Maps, Centring,
                         ::testing::Values(CentringCase{"Boxes", 1, false, 284, 239},
                                           CentringCase{"NoBoxes", 0, false, 319, 239},
                                           CentringCase{"PathFullWidth", 1, true, 289, 223}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapTest, CellCentresFollowTheHexagonalGrid) {
  Universe(40);
  BuildAround(1);
  // The middle cell lies on MidXCord, MidYCord; the others follow in steps of 60 across and 66
  // down.
  EXPECT_EQ(qv::Grid[93].XCord, 284);
  EXPECT_EQ(qv::Grid[93].YCord, 239);
  EXPECT_EQ(qv::Grid[81].XCord, 224);  // one column left, half a row lower than row 4
  EXPECT_EQ(qv::Grid[81].YCord, 239 - 66 + 33);
  EXPECT_EQ(qv::Grid[94].YCord, 239 + 66);
}

TEST_F(MapTest, StandardSlopesAreTheGridSteps) {
  Universe(40);
  BuildAround(1);
  // (XComp, YComp) of the seven standard directions.
  const int16_t expected[7][2] = {{0, 66},  {60, 165}, {60, 99}, {120, 132},
                                  {60, 33}, {180, 33}, {120, 0}};
  // A column counts 60 and a row 66, with half a row more between an even and an odd column: one
  // column and two and a half rows make 60, 165.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(qv::Slopes[k].XComp, expected[k][0]) << k;
    EXPECT_EQ(qv::Slopes[k].YComp, expected[k][1]) << k;
  }
  // Where a line leaves a circle: on its rim, for a vertical and a horizontal step.
  EXPECT_EQ(qv::Slopes[0].DeltaX, 0);
  EXPECT_EQ(qv::Slopes[0].DeltaY, qv::YRadius);
  EXPECT_EQ(qv::Slopes[6].DeltaX, qv::XRadius);
  EXPECT_EQ(qv::Slopes[6].DeltaY, 0);
}

}  // namespace
}  // namespace qvtest
