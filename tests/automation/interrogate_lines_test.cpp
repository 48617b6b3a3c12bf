// The interrogation mode's lines and the computer's lists, read by their
// separators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/computer.h"
#include "automation/computer_text.h"
#include "support/fixture.h"

namespace {

class InterrogateLinesTest : public qvtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
  }
};

TEST_F(InterrogateLinesTest, WarpLines) {
  const struct {
    const char* line;
    bool ok;
    int16_t sector;
    std::vector<int16_t> warps;
  } cases[] = {
      {"    1     2     3     4     5     6     7", true, 1, {2, 3, 4, 5, 6, 7}},
      {"   2    1    3   10 ", true, 2, {1, 3, 10}},  // a blank before the line end
      {"  219     9", true, 219, {9}},
      {"\t5\t1\t4", true, 5, {1, 4}},
      {"    5     1  1200     6", true, 5, {1, 6}},                   // a warp outside the universe
      {"    9  1 2 3 4 5 6 7 8 10", true, 9, {1, 2, 3, 4, 5, 6, 7}},  // seven kept
      {" 1234    1    2", false, 0, {}},                              // sector outside
      {"    0     1", false, 0, {}},
      {"   7", false, 0, {}},  // no warp
      {"I", false, 0, {}},     // the key echoed
      {"  12   3x   4", false, 0, {}},
      {"  12   3-4", false, 0, {}},
      {"   3 99999999 4", false, 0, {}},
      {"Computer command", false, 0, {}},
      {"", false, 0, {}},
  };
  for (const auto& c : cases) {
    qv::WarpLine w;
    ASSERT_EQ(qv::ParseWarpLine(c.line, &w), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(w.sector, c.sector) << c.line;
    EXPECT_EQ(std::vector<int16_t>(w.warps, w.warps + w.count), c.warps) << c.line;
  }
}

// Five-digit sectors of the largest universe, and numbers just past it.
TEST_F(InterrogateLinesTest, WarpLinesOfTheLargestUniverse) {
  MakeDatabase(20000);
  const struct {
    const char* line;
    bool ok;
    int16_t sector;
    std::vector<int16_t> warps;
  } cases[] = {
      {"19999 20000  5001 12345", true, 19999, {20000, 5001, 12345}},
      {"20000 19999 20001", true, 20000, {19999}},
      {"12345 85536     2", true, 12345, {2}},  // not 20000 as 16 bits would have it
      {"20001     1", false, 0, {}},
      {"12345 123456", false, 0, {}},
  };
  for (const auto& c : cases) {
    qv::WarpLine w;
    ASSERT_EQ(qv::ParseWarpLine(c.line, &w), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(w.sector, c.sector) << c.line;
    EXPECT_EQ(std::vector<int16_t>(w.warps, w.warps + w.count), c.warps) << c.line;
  }
  std::vector<int16_t> sectors;
  EXPECT_TRUE(qv::ParseSectorList(" 5001 - 19999 - 20000 - 20001", &sectors));
  EXPECT_EQ(sectors, (std::vector<int16_t>{5001, 19999, 20000}));
}

TEST_F(InterrogateLinesTest, PortLines) {
  const struct {
    const char* line;
    bool ok;
    int16_t sector;
    bool buys[3];
    uint16_t quantity[3];
    int16_t percent[3];
  } cases[] = {
      {"    2 - 2520 100%    850 100% - 2380 100%",
       true,
       2,
       {true, false, true},
       {2520, 850, 2380},
       {100, 100, 100}},
      {" 234   2300 100% - 1200  87%    800  45%",
       true,
       234,
       {false, true, false},
       {2300, 1200, 800},
       {100, 87, 45}},
      // Two blanks where one stands, and fields wider than twelve characters.
      {" 234  2300 100% -  1200  87%  800  45%  ",
       true,
       234,
       {false, true, false},
       {2300, 1200, 800},
       {100, 87, 45}},
      {"#   3   2610 100% - 1340 100%   1960 100%", false, 0, {}, {}, {}},
      {"   45 0", false, 0, {}, {}, {}},                        // no port
      {"   45      0   0%      0   0%", false, 0, {}, {}, {}},  // a field missing
      {" 1200   100  10%   100  10%   100  10%", false, 0, {}, {}, {}},
      {"    7 123456  50%   100  10%   100  10%", false, 0, {}, {}, {}},
      {"    7  70000  50%   100  10%   100  10%", false, 0, {}, {}, {}},
      {"    7    100 120%   100  10%   100  10%", false, 0, {}, {}, {}},
      {"    7    100  50    100  10%   100  10%", false, 0, {}, {}, {}},
      {"    7    100  50%   100  10%   100  10% x", false, 0, {}, {}, {}},
      {"R", false, 0, {}, {}, {}},
  };
  for (const auto& c : cases) {
    qv::PortLine p;
    ASSERT_EQ(qv::ParsePortLine(c.line, &p), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(p.sector, c.sector) << c.line;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p.buys[k], c.buys[k]) << c.line << " " << k;
      EXPECT_EQ(p.quantity[k], c.quantity[k]) << c.line << " " << k;
      EXPECT_EQ(p.percent[k], c.percent[k]) << c.line << " " << k;
    }
  }
}

TEST_F(InterrogateLinesTest, RouteLines) {
  const struct {
    const char* line;
    bool ok, goes_on;
    std::vector<int16_t> hops;
  } cases[] = {
      {"1 > 3 > (17) > 610", true, false, {1, 3, 17, 610}},
      {"300 > (248) > (753) > 359 >", true, true, {300, 248, 753, 359}},
      {" (11)", true, false, {11}},
      {"1 > 3 >   ", true, true, {1, 3}},
      {"1 > 4000 > 3", true, false, {1, 0, 3}},  // outside the universe: 0
      {"1 >> 3", false, false, {1}},
      {"Computer command", false, false, {}},
      {"1 > (3 > 4", false, false, {1}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> hops;
    bool goes_on = false;
    EXPECT_EQ(qv::ParseRouteLine(c.line, &hops, &goes_on), c.ok) << c.line;
    EXPECT_EQ(hops, c.hops) << c.line;
    if (c.ok) {
      EXPECT_EQ(goes_on, c.goes_on) << c.line;
    }
  }
}

TEST_F(InterrogateLinesTest, SectorLists) {
  const struct {
    const char* line;
    bool ok;
    std::vector<int16_t> sectors;
  } cases[] = {
      {"  234 - 300 - 600", true, {234, 300, 600}},
      {"     1     2    45   456  1200", true, {1, 2, 45, 456}},
      {"26 - 143 - 154 - 309 - 406 - 725", true, {26, 143, 154, 309, 406, 725}},
      {"  12 Computer", false, {12}},
      {"  12x", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> sectors;
    EXPECT_EQ(qv::ParseSectorList(c.line, &sectors), c.ok) << c.line;
    EXPECT_EQ(sectors, c.sectors) << c.line;
  }
}

}  // namespace
