/*
 * Exercises MergeData against real files written to the working directory. A test saves another
 * trader's file, starts a fresh 1000-sector database, and feeds a file name through the console.
 * It then checks the console text together with the Sectors and Sectora arrays, which the save,
 * the merge and the checks all share. Because of that sharing, the other file must be written
 * before the player's own sectors are set up.
 */
#include "app/merge_command.h"

#include <cstring>

#include "app/datafile_selection.h"
#include "database/config.h"
#include "database/files_fixture.h"
#include "database/sectors.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;

class MergeTest : public FilesTest {
 protected:
  // The other trader's file: n sectors at a saving level, sectors 1..known
  // known as class 2 ports with warps to the next sector.
  void MakeOtherFile(const char* name, int16_t n, int16_t level, int16_t known) {
    // The other trader's data is built in the same global arrays the player uses, so it has to be
    // saved and freed before the player's database is made.
    MakeDatabase(n);
    for (int16_t s = 1; s <= known; ++s) {
      // Copying 4 bytes takes the three characters and the terminating NUL, which the string
      // comparisons in the tests rely on.
      std::memcpy(Sectors[s].PortType, "BSB", 4);
      std::memcpy(Sectors[s].Percentage, "789", 4);
      std::memcpy(Sectors[s].Notation, "oth", 4);
      Sectora[s].Quantities[0] = 500;
      // Sector s warps to s + 1, and the last one wraps round: with n = 1000, sector 6 leads to 7
      // and sector 1000 to 1.
      Sectora[s].WarpTo[0] = static_cast<int16_t>(s % n + 1);
      Sectora[s].WarpTo[1] = 1;
    }
    SaveCfgOtherOn = level;
    std::snprintf(PathName, sizeof PathName, "./%s", name);
    ASSERT_EQ(1, SaveData());
    FreeDatabase();
    // The player's database has 1000 sectors whatever n was, so a file made with n = 5000 is
    // larger than the database it merges into.
    MakeDatabase(1000);
    console.ClearOutput();
  }
  void Merge(const std::string& name) {
    // An empty InputLine makes MergeData take the file name from the queued keys; the removal test
    // puts "0" there instead.
    InputLine[0] = '\0';
    console.PushKeys(name + "\r");
    MergeData();
  }
  int16_t Count(uint8_t bits) {
    int16_t c = 0;
    // A sector counts when all the given bits are set, so MergedSw | ExploredSw needs both.
    for (int n = 1; n <= NumSectors; ++n) c += (Sectors[n].Switch & bits) == bits;
    return c;
  }
};

TEST_F(MergeTest, TakesOverOnlySectorsNeverSeen) {
  MakeOtherFile("OTHER.QVN", 1000, 3, 300);
  std::memcpy(Sectors[5].PortType, "SSS", 4);  // seen by the player
  Sectora[5].WarpTo[0] = 77;
  Merge("OTHER");
  // 300 known sectors less sector 5, which the player already had, gives 299.
  EXPECT_NE(std::string::npos,
            console.output().find("299 sectors have had warp to and port information added."));
  EXPECT_STREQ("SSS", Sectors[5].PortType);
  EXPECT_EQ(77, Sectora[5].WarpTo[0]);
  EXPECT_STREQ("BSB", Sectors[6].PortType);
  EXPECT_EQ(MergedSw | ExploredSw, Sectors[6].Switch & (MergedSw | ExploredSw));
  EXPECT_STREQ("789", Sectors[6].Percentage);
  EXPECT_EQ(500, Sectora[6].Quantities[0]);
  EXPECT_STREQ("   ", Sectors[6].Notation) << "notation is not merged";
  EXPECT_EQ(7, Sectora[6].WarpTo[0]);
  EXPECT_STREQ("une", Sectors[301].PortType) << "unknown in both files";
}

TEST_F(MergeTest, SavingLevelDecidesPercentagesAndQuantities) {
  for (int16_t level : {0, 2, 3}) {
    SCOPED_TRACE(level);
    MakeOtherFile("OTHER.QVN", 1000, level, 3);
    Merge("OTHER.QVN");
    EXPECT_STREQ("BSB", Sectors[2].PortType);
    EXPECT_STREQ(level >= 2 ? "789" : "   ", Sectors[2].Percentage);
    EXPECT_EQ(level >= 3 ? 500 : 0, Sectora[2].Quantities[0]);
  }
}

TEST_F(MergeTest, LargerFileMergesOnlyTheDatabasesSectors) {
  // 999 is the most that can be known here: sector 1000 would warp to 1001, outside the player's
  // database, and stop the merge.
  MakeOtherFile("BIG.QVN", 5000, 1, 999);
  Merge("BIG");
  EXPECT_NE(std::string::npos, console.output().find("999 sectors have had"));
  EXPECT_EQ(999, Count(MergedSw));
  EXPECT_EQ(1000, Sectora[999].WarpTo[0]);
}

TEST_F(MergeTest, BadWarpStopsPartWayAndKeepsWhatWasMerged) {
  MakeOtherFile("BIG.QVN", 5000, 0, 20);
  FreeDatabase();
  MakeDatabase(1000);
  // Sector 10 of the 5000-sector file warps to 1200: beyond this database.
  std::string bytes = ReadFile("BIG.QVN");
  // The records begin 13 bytes after the first FF byte and take 24 bytes each, so skipping nine
  // lands on sector 10.
  size_t rec = bytes.find('\xFF') + 13 + 9 * 24;
  // The first warp is at offset 10 of the record, low byte first: 1200 is stored as B0 04.
  bytes[rec + 10] = static_cast<char>(1200 & 0xFF);
  bytes[rec + 11] = static_cast<char>(1200 >> 8);
  WriteFile("BIG.QVN", bytes);
  Merge("BIG");
  EXPECT_NE(std::string::npos,
            console.output().find("Bad warp to number 1200 for sector 10.  Press any key."));
  EXPECT_EQ(std::string::npos, console.output().find("sectors have had"));
  // Sectors 1 to 9 were merged before the bad record and stay merged; sector 10 gets nothing, not
  // even its port.
  EXPECT_EQ(9, Count(MergedSw));
  EXPECT_STREQ("une", Sectors[10].PortType);
}

TEST_F(MergeTest, RefusedFiles) {
  MakeOtherFile("OTHER.QVN", 1000, 0, 5);
  const std::string good = ReadFile("OTHER.QVN");
  // An empty bytes string means no file is written. The "records cut" case keeps three whole
  // records and 5 bytes of the fourth, so three sectors are merged before the damage is reported.
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
    int16_t merged;
  } cases[] = {
      {"missing", "", "Unable to open merge file using ./X.QVN \nas path and filename.", 0},
      {"not ours", "ZIP 30 ", "Merge file is not a Quorvane file.", 0},
      {"too new", "QVN 32 1 1", "Merge code not updated for this version.", 0},
      {"too old", "QVN 18 1 1", "Merge from file must first be used with later release.", 0},
      {"header cut", good.substr(0, 25), "is damaged: the header is damaged", 0},
      {"records cut", good.substr(0, good.find('\xFF') + 13 + 24 * 3 + 5),
       "is damaged: it ends in the record of sector 4", 3},
      {"random", "QVN 30 \x01\x02\x03", "is damaged", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeDatabase();
    MakeDatabase(1000);
    std::remove("X.QVN");
    if (!c.bytes.empty()) WriteFile("X.QVN", c.bytes);
    console.ClearOutput();
    Merge("X");
    EXPECT_NE(std::string::npos, console.output().find(c.says)) << console.output();
    EXPECT_EQ(c.merged, Count(MergedSw));
  }
}

TEST_F(MergeTest, PathRules) {
  MakeOtherFile("OTHER.QVN", 1000, 0, 5);
  std::filesystem::create_directory("sub");
  std::filesystem::rename("OTHER.QVN", "sub/OTHER.DAT");
  Merge("sub/OTHER.DAT");
  EXPECT_EQ(5, Count(MergedSw));
  console.ClearOutput();
  // The file now lies in sub, so this open fails, and the message shows that a name with its own
  // extension does not get .QVN added.
  Merge("OTHER.DAT");
  EXPECT_NE(std::string::npos, console.output().find("using ./OTHER.DAT"));
  console.PushKeys("\x1b");
  console.ClearOutput();
  MergeData();
  EXPECT_EQ(std::string::npos, console.output().find("merge file using"));
}

TEST_F(MergeTest, UnmergeRemovesWhatWasNotSeenSince) {
  MakeOtherFile("OTHER.QVN", 1000, 3, 300);
  Merge("OTHER");
  // With the merged mark cleared, sector 7 counts as the player's own: removal takes 299 of the
  // 300 and leaves its port.
  Sectors[7].Switch &= static_cast<uint8_t>(~MergedSw);  // seen since
  std::memcpy(Sectors[8].Notation, "me!", 4);
  console.ClearOutput();
  std::strcpy(InputLine, "0");
  MergeData();
  EXPECT_NE(std::string::npos,
            console.output().find("299 sectors have had warp to and port information removed."));
  EXPECT_STREQ("une", Sectors[8].PortType);
  EXPECT_EQ(0, Sectors[8].Switch & (MergedSw | ExploredSw));
  EXPECT_EQ(0, Sectora[8].WarpTo[0]);
  EXPECT_STREQ("me!", Sectors[8].Notation);
  EXPECT_STREQ("789", Sectors[8].Percentage) << "percentages stay";
  EXPECT_STREQ("BSB", Sectors[7].PortType);
}

// /M takes the game computer's listings too: a file that is not a data file.
TEST_F(MergeTest, AListingMergesLikeADataFile) {
  MakeDatabase(1000);
  std::memcpy(Sectors[5].PortType, "SSS", 4);  // seen by the player
  // Sector 1001 is past the 1000-sector database, and one refused line also holds back the valid
  // line before it.
  WriteFile("bad.txt", "   4    5\r\n   5 1001\r\n");
  Merge("bad.txt");
  EXPECT_NE(console.output().find("bad.txt: 1 line(s) refused; nothing was imported.\n"
                                  "  line 2: a warp outside 1 to 1000"),
            std::string::npos)
      << console.output();
  EXPECT_EQ(Count(MergedSw), 0);
  WriteFile("other.txt",
            "   4    5\r\n   5    4\r\n\r\n   4 -  100  10%    200  20% -  300  30%\r\n");
  Merge("other.txt");
  EXPECT_NE(console.output().find("1 sectors have had warp to and port information added."),
            std::string::npos)
      << console.output();
  // The minus signs before the first and third amounts give B, and the unsigned second gives S.
  EXPECT_STREQ(Sectors[4].PortType, "BSB");
  EXPECT_EQ(Sectora[4].WarpTo[0], 5);
  // The listing has a warp from 5 to 4, but sector 5 already has a port, so it is left alone and
  // the count is 1.
  EXPECT_EQ(Sectora[5].WarpTo[0], 0);
  EXPECT_EQ(Count(MergedSw | ExploredSw), 1);
}

}  // namespace
}  // namespace qvtest
