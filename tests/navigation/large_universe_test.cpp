// A universe of the largest size: its data file at every saving level, read
// back whole, then searched; and sector numbers of five digits typed.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/run_options.h"
#include "generated_universe.h"
#include "nav_fixture.h"
#include "navigation/paths.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;

class LargeUniverse : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/qv_large_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
    std::strcpy(PathName, "./BIG.QVN");
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    NavTest::TearDown();
  }

  void Destination(int16_t from, int16_t to) {
    UseScreen();
    AnsiOn = 0;
    Command = 'd';
    DestSector = to;
    PreDestinationRecursive(from);
  }

  // Hops from start over warps that avoid avoided sectors (-1: unreached).
  static std::vector<int> PlainHops(int16_t start) {
    std::vector<int> hops(NumSectors + 1, -1);
    std::vector<int16_t> queue{start};
    hops[start] = 0;
    for (size_t i = 0; i < queue.size(); ++i)
      for (int16_t w : Sectora[queue[i]].WarpTo) {
        if (w <= 0 || hops[w] >= 0 || (Sectors[w].Switch & AvoidedSw)) continue;
        hops[w] = hops[queue[i]] + 1;
        queue.push_back(w);
      }
    return hops;
  }

  std::filesystem::path old_dir_, dir_;
};

TEST_F(LargeUniverse, FileOfTheLargestSizeIsWrittenReadBackAndSearched) {
  qvgen::UniverseSpec spec;
  spec.sectors = kMaxUniverse;
  spec.seed = 20;
  spec.fighters = 200;
  const int record[] = {24, 26, 29, 35};  // bytes a sector at each saving level
  for (int16_t level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(qvgen::Generator(spec).Build());
    Sectors[kMaxUniverse].RobDay = 12;
    std::memcpy(NoteLine(NumNoteLines - 1), "last line", 9);
    const std::vector<SECTORS> sectors = Sectors;
    const std::vector<SECTORA> sectora = Sectora;
    const std::vector<char> notes = DataBaseNotes;
    SaveCfgOtherOn = level;
    DatabaseError error;
    ASSERT_TRUE(SaveDataFile(&error)) << error.message;
    const std::string header = "QVN 31 ";
    std::string bytes(header.size(), ' ');
    {
      std::FILE* f = std::fopen("BIG.QVN", "rb");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(header.size(), std::fread(bytes.data(), 1, header.size(), f));
      std::fclose(f);
    }
    EXPECT_EQ(header, bytes);
    const uintmax_t size = std::filesystem::file_size("BIG.QVN");
    FreeDatabase();
    NumSectors = 1000;
    ASSERT_EQ(ReadResult::kOk, LoadDataFile(&error)) << error.message;
    ASSERT_EQ(kMaxUniverse, NumSectors);
    EXPECT_EQ(420, NumNoteLines);
    EXPECT_GT(size, 20000u * record[level]);
    EXPECT_LT(size, 20000u * record[level] + 420u * 80 + 200);
    int differences = 0;
    for (int16_t s = 1; s <= kMaxUniverse; ++s) {
      const SECTORS &a = sectors[s], &b = Sectors[s];
      const bool same =
          std::memcmp(a.PortType, b.PortType, 4) == 0 &&
          std::memcmp(a.Notation, b.Notation, 4) == 0 &&
          (a.Switch | ExploredSw) == (b.Switch | ExploredSw) &&
          (a.Switch2 & ~kRunOnlySwitch2Bits) == b.Switch2 && a.RobDay == b.RobDay &&
          (level >= 1 ? a.Fighters : 0) == b.Fighters &&
          std::memcmp(level >= 2 ? a.Percentage : "   ", b.Percentage, 4) == 0 &&
          std::memcmp(sectora[s].WarpTo, Sectora[s].WarpTo, sizeof Sectora[s].WarpTo) == 0 &&
          (level < 3 || std::memcmp(sectora[s].Quantities, Sectora[s].Quantities,
                                    sizeof Sectora[s].Quantities) == 0);
      if (!same && ++differences < 5) ADD_FAILURE() << "sector " << s << " differs";
    }
    EXPECT_EQ(0, differences);
    EXPECT_EQ(12, Sectors[kMaxUniverse].RobDay);
    EXPECT_TRUE(notes == DataBaseNotes);
  }
  // The path to the farthest sector above 5000 within the search's reach.
  const std::vector<int> hops = PlainHops(1);
  int16_t far = 0;
  for (int16_t s = 5001; s <= kMaxUniverse; ++s)
    if (hops[s] > 0 && hops[s] <= 20 && (far == 0 || hops[s] > hops[far])) far = s;
  ASSERT_NE(0, far);
  Destination(1, far);
  const int d = hops[far];
  char last[16];
  std::snprintf(last, sizeof last, "%3d   %5d", d, far);
  EXPECT_EQ(last, RowText(1 + d).substr(0, 11)) << RowText(1 + d);
  EXPECT_EQ("", RowText(2 + d));
  EXPECT_EQ(ArrayIndex, d + 1);
  for (int i = 1; i <= d; ++i) EXPECT_EQ(i, hops[GraphArray[i]]) << "a shortest path";
}

TEST_F(LargeUniverse, DestinationsOfFiveDigitsAreTyped) {
  struct Case {
    const char* keys;
    bool searched;
  } cases[] = {
      {"19999\r", true},
      {"20000\r", true},
      {"20001\r", false},
      {"85536\r", false},  // 20000 if it wrapped at 16 bits
  };
  Universe(kMaxUniverse);
  Link(1, 19999), Link(19999, 20000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    screen.PushKeys(c.keys);
    NumFound = 7;
    Destination(1, 0);
    EXPECT_EQ(c.searched, NumFound != 7) << RowText(23);
    EXPECT_EQ(std::string("Enter the destination sector. ") +
                  std::string(c.keys, std::strlen(c.keys) - 1),
              RowText(23));
  }
}

}  // namespace
}  // namespace qvtest
