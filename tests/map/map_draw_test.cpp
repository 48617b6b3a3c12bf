// The picture, read back from the frame: circles where their cells are, the
// numbers inside, warp lines, arrowheads and the action boxes.
#include <cmath>

#include "map_fixture.h"

namespace qvtest {
namespace {

using qv::gfx::Frame;

int Count(const Frame& f, int color, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += f.At(x, y) == color;
  return n;
}

// Pixels of color within r of (cx, cy).
int CountNear(const Frame& f, int color, double cx, double cy, int r) {
  int n = 0;
  for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
    for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x)
      if (std::hypot(x - cx, y - cy) <= r) n += f.At(x, y) == color;
  return n;
}

class MapDrawTest : public MapTest {
 protected:
  // 1 at the centre, 2 upper left (cell 81), 3 lower right (cell 104).
  void ThreeSectors() {
    Universe(40);
    Seen(1, "BBS");
    Seen(2, "SSS");
    Seen(3, "une");
    Link(1, 2);
    Link(1, 3);
  }
  void Draw() {
    Build();
    qv::DrawMap();
  }
  void DrawAround(int16_t centre) {
    BuildAround(centre);
    qv::DrawMap();
  }
  const Frame& F() const { return qv::Picture().frame; }
};

TEST_F(MapDrawTest, EachCircleIsWhereItsCellSaysInItsClassColour) {
  ThreeSectors();
  DrawAround(1);
  struct {
    int16_t sector;
    int color;
  } cases[] = {{1, 14}, {2, 14}, {3, 12}};
  for (auto c : cases) {
    auto [x, y] = CentreOf(c.sector);
    SCOPED_TRACE(c.sector);
    EXPECT_EQ(F().At(x + qv::XRadius, y), c.color);
    EXPECT_EQ(F().At(x - qv::XRadius, y), c.color);
    EXPECT_EQ(F().At(x, y - qv::YRadius), c.color);
    EXPECT_EQ(F().At(x, y + qv::YRadius), c.color);
    EXPECT_EQ(F().At(x + qv::XRadius + 4, y - 4), 0);  // nothing just outside
  }
  // Only the centre's circle is drawn thick.
  auto [cx, cy] = CentreOf(1);
  EXPECT_EQ(F().At(cx, cy - qv::YRadius - 1), 14);
  auto [x2, y2] = CentreOf(2);
  EXPECT_EQ(F().At(x2, y2 - qv::YRadius - 1), 0);
}

TEST_F(MapDrawTest, TheNumberIsDrawnCentredInsideTheCircle) {
  ThreeSectors();
  DrawAround(1);
  for (int16_t s : {1, 2, 3}) {
    auto [x, y] = CentreOf(s);
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int py = y - qv::YRadius; py <= y; ++py)
      for (int px = x - qv::XRadius; px <= x + qv::XRadius; ++px)
        if (F().At(px, py) == 15 &&
            std::hypot((px - x) / double(qv::XRadius), (py - y) / double(qv::YRadius)) < 0.8) {
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
    SCOPED_TRACE(s);
    ASSERT_GE(right, left);
    EXPECT_LE(std::abs((left + right) / 2 - x), 2);
    EXPECT_GT(top, y - qv::YRadius);
    EXPECT_LE(bottom, y);
  }
}

TEST_F(MapDrawTest, ALaneWarpIsAThickBlueLineBetweenItsTwoCircles) {
  ThreeSectors();
  qv::Sectors[1].Switch |= qv::LaneSw;
  qv::Sectors[2].Switch |= qv::LaneSw;
  DrawAround(1);
  auto [x1, y1] = CentreOf(1);
  auto [x2, y2] = CentreOf(2);
  auto [x3, y3] = CentreOf(3);
  int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // A column through the middle of the lane crosses at least three blue pixels.
  EXPECT_GE(Count(F(), 9, mx, my - 6, mx, my + 6), 3);
  // The other warp is thin and white: one or two pixels of its column.
  int nx = (x1 + x3) / 2, ny = (y1 + y3) / 2;
  EXPECT_EQ(Count(F(), 9, nx, ny - 6, nx, ny + 6), 0);
  EXPECT_GE(Count(F(), 15, nx, ny - 6, nx, ny + 6), 1);
  EXPECT_LE(Count(F(), 15, nx, ny - 6, nx, ny + 6), 2);
  // Blue only between 1 and 2.
  EXPECT_EQ(Count(F(), 9, x1 + 1, 0, 568, 479), 0);
}

struct ArrowCase {
  const char* name;
  void (*universe)();
  int arrow_at_1, arrow_at_2;
};

class Arrowheads : public MapDrawTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(Arrowheads, SitAtTheEndAWarpArrivesAt) {
  Universe(40);
  GetParam().universe();
  DrawAround(1);
  auto [x1, y1] = CentreOf(1);
  auto [x2, y2] = CentreOf(2);
  double len = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  // Just outside each circle's rim, on the line: an arrowhead adds its strokes there.
  double r = qv::XRadius + 5;
  int at1 = CountNear(F(), 15, x1 + ux * r, y1 + uy * r, 6);
  int at2 = CountNear(F(), 15, x2 - ux * r, y2 - uy * r, 6);
  EXPECT_EQ(at1 > at2 + 6, GetParam().arrow_at_1 == 1) << at1 << " " << at2;
  EXPECT_EQ(at2 > at1 + 6, GetParam().arrow_at_2 == 1) << at1 << " " << at2;
}

INSTANTIATE_TEST_SUITE_P(
    Warps, Arrowheads,
    ::testing::Values(ArrowCase{"TwoWay", [] { MapTest::Link(1, 2); }, 0, 0},
                      ArrowCase{"OneWayInto1", [] { MapTest::Warps(2, {1}); }, 1, 0},
                      ArrowCase{"OneWayInto2", [] { MapTest::Warps(1, {2}); }, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapDrawTest, ADeadEndHasASecondCircleInside) {
  ThreeSectors();
  Link(3, 4);
  DrawAround(1);
  auto [x2, y2] = CentreOf(2);  // one warp: a dead end
  auto [x3, y3] = CentreOf(3);  // two warps
  EXPECT_EQ(F().At(x2, y2 - qv::YRadius + 3), 14);
  EXPECT_EQ(F().At(x3, y3 - qv::YRadius + 3), 0);
}

TEST_F(MapDrawTest, TheActionBoxesStandInTheirColumn) {
  ThreeSectors();
  DrawAround(1);
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    int top = 26 * b, mid = top + 13;
    EXPECT_EQ(F().At(569, mid), 12);
    EXPECT_EQ(F().At(638, mid), 12);
    EXPECT_EQ(F().At(604, top), 12);
    EXPECT_GT(Count(F(), 14, 571, top + 2, 636, top + 23), 20);  // the label
  }
  EXPECT_EQ(F().At(604, 207), 12);
  EXPECT_EQ(F().At(569, 215), 0);
  // Without the column only the first box stays, to bring the others back.
  qv::BoxesOn = 0;
  Draw();
  EXPECT_EQ(F().At(569, 13), 12);
  EXPECT_EQ(F().At(569, 26 + 13), 0);
  EXPECT_EQ(Count(F(), 14, 571, 28, 636, 207), 0);
}

TEST_F(MapDrawTest, TheCentresDetailsStandUnderTheBoxesWhenItsPercentagesAreKnown) {
  ThreeSectors();
  DrawAround(1);
  EXPECT_EQ(Count(F(), 15, 570, 209, 639, 479) + Count(F(), 11, 570, 209, 639, 479), 0);
  Percent(1, "9:5");
  Quantities(1, 100, 200, 300);
  DrawAround(1);
  EXPECT_GT(Count(F(), 15, 570, 209, 639, 230), 5);   // the number
  EXPECT_GT(Count(F(), 11, 570, 209, 639, 260), 10);  // the percentages
  EXPECT_GT(Count(F(), 13, 570, 209, 639, 300), 10);  // equipment
}

TEST_F(MapDrawTest, NumbersOnlyLeavesOutTheClass) {
  ThreeSectors();
  DrawAround(1);
  auto [x, y] = CentreOf(2);
  int with_class = Count(F(), 14, x - 9, y + 1, x + 9, y + 10);
  qv::NumbersOn = 1;
  qv::DrawMap();
  EXPECT_GT(with_class, 10);
  EXPECT_EQ(Count(F(), 14, x - 9, y + 1, x + 9, y + 10), 0);
}

TEST_F(MapDrawTest, FighterAndRobberyMarksStandAboveTheNumber) {
  ThreeSectors();
  qv::RunDay = 30;
  qv::Sectors[2].Fighters = 10;
  qv::Sectors[3].RobDay = 27;
  DrawAround(1);
  auto [x2, y2] = CentreOf(2);
  auto [x3, y3] = CentreOf(3);
  EXPECT_GT(Count(F(), 12, x2 - 15, y2 - 21, x2 + 15, y2 - 10), 5);  // "ftr"
  EXPECT_GT(Count(F(), 10, x3 - 15, y3 - 21, x3 + 15, y3 - 10), 3);  // "3"
  EXPECT_EQ(Count(F(), 10, x2 - 15, y2 - 21, x2 + 15, y2 - 10), 0);
}

// A warp two columns and one row away runs through the cell between; with a
// sector there, the line bends around it.
TEST_F(MapDrawTest, AnOddDirectionBendsAroundASectorInTheWay) {
  for (bool in_the_way : {false, true}) {
    SCOPED_TRACE(in_the_way);
    Universe(40);
    Warps(1, {2});
    Warps(2, {1});
    qv::OpenMapWarps();
    qv::Grid.fill(qv::GRID{});
    auto place = [](int16_t s, int16_t cell) {
      qv::Grid[cell].Sector = s;
      qv::MapSectors[s].Flag = static_cast<uint8_t>(cell);
    };
    place(1, 93);
    place(2, 116);
    if (in_the_way) place(3, 104);
    qv::InSector = 1;
    qv::InitMidCords();
    qv::InitCords();
    qv::InitSlopes();
    qv::DrawMap();
    auto [x, y] = CentreOf(1);
    int straight = Count(F(), 15, x + 29, y + 15, x + 31, y + 18);  // a quarter of the way
    int bent = Count(F(), 15, x + 38, y + 3, x + 40, y + 7);        // towards the bend
    EXPECT_EQ(straight > 0, !in_the_way);
    EXPECT_EQ(bent > 0, in_the_way);
  }
}

TEST_F(MapDrawTest, DrawingStaysInsideTheFrameWhenTheMapIsScaledUp) {
  Universe(40);
  for (int16_t s = 1; s < 40; ++s) Link(s, static_cast<int16_t>(s + 1));
  qv::XRadius = 200, qv::YRadius = 202, qv::XSpacing = 600, qv::YSpacing = 606;
  qv::NumLevels = 20;
  DrawAround(20);
  EXPECT_EQ(F().At(604, 207), 12);
}

}  // namespace
}  // namespace qvtest
