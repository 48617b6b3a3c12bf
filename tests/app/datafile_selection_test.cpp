#include "app/datafile_selection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/command_line.h"
#include "app/program_end.h"
#include "app/program_exit.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/files_fixture.h"
#include "database/sectors.h"
#include "database/zerodata.h"
#include "navigation/search_state.h"
#include "platform/file_io.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qvtest {
namespace {

using namespace qv;

class SelectionTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    std::strcpy(FileNames[0], "GAME1.QVN");
    std::strcpy(FileNames[2], "GAME3.QVN");
    std::strcpy(FileNames[4], "../UP.QVN");
    BaudRates[2] = 2400;
  }
  // A saved 1000-sector data file under name.
  void MakeDataFile(const char* name) {
    MakeDatabase();
    std::memcpy(Sectors[1].PortType, "BBS", 4);
    std::snprintf(PathName, sizeof PathName, "./%s", name);
    ASSERT_EQ(1, SaveData());
    FreeDatabase();
    console.ClearOutput();
  }
  bool ScreenShown() const {
    return console.output().find("Enter number (1-30)") != std::string::npos;
  }
};

TEST_F(SelectionTest, CommandLineNumberOfAnEntryInUseLoadsWithoutTheScreen) {
  MakeDataFile("GAME3.QVN");
  EnterBaudOn = 1;
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(3, "/x/quorvane"); }));
  EXPECT_FALSE(ScreenShown());
  EXPECT_EQ(3, FileNum);
  EXPECT_STREQ("./GAME3.QVN", PathName);
  EXPECT_EQ(2400, Baud);
  EXPECT_STREQ("BBS", Sectors[1].PortType);
}

TEST_F(SelectionTest, UnusedOrOutOfRangeNumbersAskAgain) {
  MakeDataFile("GAME1.QVN");
  // Command line 2 is unused: the screen; then 31, -1 and unused 2 are asked again.
  console.PushKeys("31\r-1\r2\r1\r");
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(2, "/x/quorvane"); }));
  EXPECT_TRUE(ScreenShown());
  EXPECT_EQ(1, FileNum);
  EXPECT_EQ(0, Baud) << "EnterBaudOn is 0";
  EXPECT_EQ(0u, console.keys_left());
}

TEST_F(SelectionTest, ScreenListsBothColumns) {
  console.PushKeys("\x1b");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(0, "/x/quorvane"); }));
  EXPECT_NE(std::string::npos, console.output().find("Large Universe Version of Release 7.5"));
  EXPECT_NE(std::string::npos, console.output().find(" 3  \x1b[1;35mGAME3.QVN"));
  EXPECT_NE(std::string::npos, console.output().find("30  "));
}

// An empty list says how to make a data file; a list with one says nothing.
TEST_F(SelectionTest, AnEmptyListSaysHowToMakeADataFile) {
  const char* const kHint = "No data files yet: press Enter, then add one in the setup program";
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    console.ClearOutput();
    if (empty)
      for (auto& name : FileNames) name[0] = '\0';
    console.PushKeys("1\r\x1b");
    EXPECT_EQ(1, EndStatus([] { GetBbsData(0, "/x/quorvane"); }));
    EXPECT_EQ(console.output().find(kHint) != std::string::npos, empty) << console.output();
  }
}

TEST_F(SelectionTest, EnterAloneStartsTheSetupProgram) {
  console.PushKeys("\r");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(0, "/no/such/dir/quorvane"); }));
  EXPECT_NE(std::string::npos, console.output().find("Execl error: No such file or directory"));
  EXPECT_NE(std::string::npos, console.output().find("/no/such/dir/qvnsetup  quorvane"));
}

TEST_F(SelectionTest, NameLeavingTheWorkingDirectoryIsRefused) {
  MakeDataFile("GAME1.QVN");
  console.PushKeys("1\r");
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(5, "/x/quorvane"); }));
  EXPECT_NE(std::string::npos, console.output().find("Data file \"../UP.QVN\" cannot be used"));
  EXPECT_EQ(1, FileNum);
  console.ClearOutput();
  console.PushKeys("5\r3\r\x1b");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(0, "/x/quorvane"); }));
  EXPECT_NE(std::string::npos, console.output().find("cannot be used"));
}

TEST_F(SelectionTest, MissingDataFileIsCreatedAfterTheSizeQuestion) {
  TestFreeMemory = 100'000'000;
  console.PushKeys("3\r999\r2500\r");
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(0, "/x/quorvane"); }));
  EXPECT_EQ(2500, NumSectors);
  EXPECT_EQ(60, NumNoteLines);
  EXPECT_STREQ("une", Sectors[0].PortType);
  EXPECT_STREQ("une", Sectors[2500].PortType);
  EXPECT_NE(std::string::npos, console.output().find("Database initialize to empty"));
  EXPECT_EQ("QVN 31 ", ReadFile("GAME3.QVN").substr(0, 7)) << "saved at once";
}

TEST_F(SelectionTest, UniverseSizeQuestion) {
  struct Case {
    const char* what;
    int64_t memory;
    std::string keys;
    int16_t sectors;
    bool notice;
  } cases[] = {
      {"enter alone", 1'000'000'000, "\r", 1000, false},
      {"too small, too large, then the largest", 1'000'000'000, "999\r20001\r20000\r", 20000,
       false},
      {"past 16 bits, then 5001", 1'000'000'000, "85536\r99999\r5001\r", 5001, false},
      {"little memory", 20'000, "2000\r\r", 1000, true},
      {"3000 sectors fit", 64000 + 64000 + 10000 + 44 * 3999, "3500\r3000\r", 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.ClearOutput();
    TestFreeMemory = c.memory;
    console.PushKeys(c.keys);
    ASSERT_EQ(-1, EndStatus([] { ZeroData(); }));
    EXPECT_EQ(c.sectors, NumSectors);
    EXPECT_EQ(c.notice, console.output().find("INSUFFICIENT MEMORY") != std::string::npos);
    EXPECT_EQ(0u, console.keys_left());
  }
  console.ClearOutput();
  TestFreeMemory = 1'000'000'000;
  console.PushKeys("\x1b");
  EXPECT_EQ(1, EndStatus([] { ZeroData(); }));
  EXPECT_NE(std::string::npos,
            console.output().find("How many sectors (1000 - 20000) are in this TW universe?"));
}

TEST_F(SelectionTest, CaptureFileFollowsCaptureOn) {
  struct Case {
    int16_t capture_on;
    const char* file;
  } cases[] = {{0, nullptr}, {1, "CAPTURE.TXT"}, {2, "GAME1.CAP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capture_on);
    MakeDataFile("GAME1.QVN");
    CaptureOn = c.capture_on;
    ASSERT_EQ(-1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
    EXPECT_EQ(c.file != nullptr, CaptureFile != nullptr);
    if (c.file) {
      std::fputs("one\ntwo", CaptureFile);
      CloseCaptureFile();
      EXPECT_EQ("one\r\ntwo", ReadFile(c.file)) << "a text file: line feeds as CR LF";
      std::remove(c.file);
    }
  }
}

TEST_F(SelectionTest, NewDataFileAlsoOpensTheCaptureFile) {
  CaptureOn = 2;
  console.PushKeys("\r");
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  EXPECT_NE(nullptr, CaptureFile);
  EXPECT_STREQ("./GAME1.CAP", CapPath);
}

TEST_F(SelectionTest, CaptureFileThatCannotBeOpenedEnds) {
  MakeDataFile("GAME1.QVN");
  CaptureOn = 1;
  std::filesystem::create_directory("CAPTURE.TXT");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  EXPECT_NE(std::string::npos, console.output().find("Unable to open capture file."));
}

// Two runs on one data file overwrote each other's discoveries: the second
// is told and opens it read-only, saving nothing, or leaves.
TEST_F(SelectionTest, DataFileInUseOpensReadOnlyOrLeaves) {
  MakeDataFile("GAME1.QVN");
  const std::string before = ReadFile("GAME1.QVN");
  int other = ::open(".GAME1.QVN.lock", O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
  ASSERT_EQ(5, ::write(other, "4242\n", 5));
  CaptureOn = 2;

  console.PushKeys("xl");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  EXPECT_NE(std::string::npos,
            console.output().find("Data file ./GAME1.QVN is in use by another Quorvane "
                                  "(process 4242)."));
  EXPECT_EQ(0u, console.keys_left()) << "other keys are no answer";

  console.ClearOutput();
  console.PushKeys("r");
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  EXPECT_EQ(1, ReadOnlyOn);
  EXPECT_STREQ("BBS", Sectors[1].PortType) << "loaded";
  EXPECT_EQ(nullptr, CaptureFile) << "the capture file is the other run's";
  std::memcpy(Sectors[2].PortType, "SSB", 4);
  EXPECT_EQ(0, SaveData());
  EXPECT_EQ(0, EndStatus([] { ExitCode(); }));
  EXPECT_NE(std::string::npos,
            console.output().find("Data file ./GAME1.QVN was opened read-only: nothing is saved."));
  EXPECT_EQ(before, ReadFile("GAME1.QVN"));
  EXPECT_FALSE(std::filesystem::exists(kConfigFileName));
  EXPECT_EQ("4242\n", ReadFile(".GAME1.QVN.lock")) << "the other run's lock is left alone";
  ::close(other);
}

TEST_F(SelectionTest, SwitchSavesAndChoosesAnother) {
  MakeDataFile("GAME1.QVN");
  MakeDataFile("GAME3.QVN");
  CaptureOn = 1;
  ASSERT_EQ(-1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  std::fputs("first game\n", CaptureFile);
  std::memcpy(Sectors[9].Notation, "zzz", 4);
  ICmdSent = 1;
  console.PushKeys("3\r");
  ASSERT_EQ(-1, EndStatus([] { ZipBbsFile(); }));
  EXPECT_EQ(3, FileNum);
  EXPECT_EQ(1, ZipFileOn);
  EXPECT_EQ(0, ICmdSent);
  EXPECT_EQ(0, FinishSector);
  EXPECT_STREQ("   ", Sectors[9].Notation);
  CloseCaptureFile();
  EXPECT_EQ("first game\r\n", ReadFile("CAPTURE.TXT")) << "the one capture file is kept";
  std::strcpy(PathName, "./GAME1.QVN");
  FreeDatabase();
  DatabaseError error;
  ASSERT_EQ(ReadResult::kOk, LoadDataFile(&error)) << error.message;
  EXPECT_STREQ("zzz", Sectors[9].Notation) << "saved before the switch";
}

// A version-12 file of 1000 sectors: no saving level, no lanes, no probe
// target; the player was in sector 17.
std::string Version12File() {
  std::string b = "QVN 12 17 3 0 44 0 0 \xFF" + std::string(4, '\0');
  for (int n = 1; n <= 1000; ++n) b += "une   " + std::string(1 + 14, '\0');
  return b + std::string(40 * 80, ' ');
}

TEST_F(SelectionTest, SwitchForgetsTheUniverseItLeaves) {
  MakeDataFile("GAME3.QVN");
  std::strcpy(PathName, "./GAME3.QVN");
  FinishSector = 17;
  MakeDatabase();
  LaneList[1] = 500;
  ACmdSent = 3;
  ASSERT_EQ(1, SaveData());
  FreeDatabase();
  const std::string current = ReadFile("GAME3.QVN");
  struct Case {
    const char* what;
    std::string bytes;  // empty: GAME3.QVN is new
    int16_t sector, lane, acmd;
  } cases[] = {{"a new file", "", 0, 0, 0},
               {"this version", current, 17, 500, 3},
               {"version 12", Version12File(), 17, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("GAME3.QVN");
    if (!c.bytes.empty()) WriteFile("GAME3.QVN", c.bytes);
    // A 5000-sector universe with the player deep in it and much under way.
    MakeDatabase(5000);
    std::strcpy(PathName, "./GAME1.QVN");
    CurrSector = InputSector = DestSector = LastSector = HopToSector = 4000;
    FinishSector = 0;
    LaneList[3] = ListSector[1] = LastProbedSector = MapRoot = 4500;
    AutoGoOn = 1;
    AdjacentWidth = 5;
    Optimize[0].Sector = 4000;
    LastOptimize = 1;
    SaveCfgOtherOn = 3;
    ACmdSent = 9;
    // A new file: the size, and yes to the announcement, so that none is kept.
    console.PushKeys(c.bytes.empty() ? "3\r\ry" : "3\r");
    ASSERT_EQ(-1, EndStatus([] { ZipBbsFile(); }));
    ASSERT_EQ(1000, NumSectors);
    EXPECT_EQ(c.sector, CurrSector) << "the new file's sector";
    EXPECT_EQ(0, FinishSector);
    for (int16_t v : {InputSector, DestSector, LastSector, HopToSector, ListSector[1],
                      Optimize[0].Sector, LastOptimize, AutoGoOn})
      EXPECT_EQ(0, v);
    EXPECT_EQ(c.lane, LaneList[1]);
    EXPECT_EQ(0, LaneList[3]);
    EXPECT_EQ(4, AdjacentWidth);
    EXPECT_EQ(1, LastProbedSector);
    EXPECT_EQ(c.bytes.empty() ? 3 : 0, SaveBbsOtherOn) << "the file's level, or the saved one";
    EXPECT_EQ(c.acmd, ACmdSent) << "from the file, not the one left";
    FreeDatabase();
    DatabaseError error;
    EXPECT_EQ(ReadResult::kOk, LoadDataFile(&error)) << "what the switch saved loads\n"
                                                     << error.message;
  }
}

// What the player sees of a data file that cannot be loaded, and the status.
TEST_F(SelectionTest, DataFileThatCannotBeLoadedIsSaidAndEnds) {
  MakeDataFile("GAME1.QVN");
  const std::string good = ReadFile("GAME1.QVN");
  std::string bad_warp = good;
  bad_warp.replace(good.find('\xFF') + 13 + 12, 2, "\xE9\x03");  // sector 1 to 1001
  MakeDatabase(5000);
  std::strcpy(PathName, "./GAME1.QVN");
  ASSERT_EQ(1, SaveData());
  FreeDatabase();
  const std::string large = ReadFile("GAME1.QVN");
  struct Case {
    const char* what;
    std::string bytes;  // empty: GAME1.QVN is a directory
    int16_t huge;
    int status;
    std::string screen;
  } cases[] = {
      {"bad warp", bad_warp, 1, 3,
       "\x1b[1;31mBad warp to number 1001 for sector 1.  Press any key to exit program.\x1b[0m"},
      {"not a data file", "QVX 30 ", 1, 1,
       "\x1b[1;31m\nData file is not a Quorvane file.  Press any key to exit.\n\x1b[0m"},
      {"damaged", good.substr(0, good.size() - 5), 1, 1,
       "\x1b[1;31m\nData file ./GAME1.QVN is damaged: the database notes are cut short.\n"
       "The file is left as it is.  Press any key to exit.\n\x1b[0m"},
      {"unreadable", "", 1, 1,
       "\x1b[1;31m\nUnable to read data file ./GAME1.QVN: Is a directory.  Press any key to "
       "exit.\n\x1b[0m"},
      {"larger than the build holds", large, 0, 1,
       "\nLarge Universe version required for this bbs database.\nPress any key to exit.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("GAME1.QVN");
    if (c.bytes.empty())
      std::filesystem::create_directory("GAME1.QVN");
    else
      WriteFile("GAME1.QVN", c.bytes);
    FreeDatabase();
    HugeOn = c.huge;
    console.ClearOutput();
    console.PushKeys("k");
    EXPECT_EQ(c.status, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
    HugeOn = 1;
    EXPECT_EQ(c.screen, console.output());
    EXPECT_EQ(0u, console.keys_left()) << "the player's key ends it";
    if (!c.bytes.empty()) {
      EXPECT_EQ(c.bytes, ReadFile("GAME1.QVN")) << "left as it is";
    }
  }
}

ssize_t DiskFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(SelectionTest, SaveSaysItAndWhyItFailed) {
  MakeDatabase();
  std::strcpy(PathName, "./GAME1.QVN");
  const std::string notice =
      "\x1b[1;32m\n\nDatabase being saved to disk file.  Please wait.\n\n\x1b[0m";
  EXPECT_EQ(1, SaveData());
  EXPECT_EQ(notice, console.output());
  console.ClearOutput();
  AtomicWriteCall = DiskFull;
  EXPECT_EQ(0, SaveData());
  AtomicWriteCall = nullptr;
  EXPECT_EQ(notice + "\x1b[1;31m\nUnable to save ./GAME1.QVN: No space left on device\n\x1b[0m",
            console.output());
}

TEST_F(SelectionTest, NewDataFileThatCannotBeWrittenEnds) {
  AtomicWriteCall = DiskFull;
  console.PushKeys("\r");
  EXPECT_EQ(1, EndStatus([] { GetBbsData(1, "/x/quorvane"); }));
  AtomicWriteCall = nullptr;
  EXPECT_NE(std::string::npos,
            console.output().find("\x1b[1;31m\nUnable to save ./GAME1.QVN: No space left on "
                                  "device\n\x1b[0m\x1b[1;31m\nUnable to open file for output.  "
                                  "Try another filename.\x1b[1;37m\n\nPress any key to exit.\n"))
      << console.output();
}

}  // namespace
}  // namespace qvtest
