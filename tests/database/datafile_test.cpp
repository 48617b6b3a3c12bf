#include "database/datafile.h"

#include <cerrno>
#include <cstring>

#include "database/config.h"
#include "database/files_fixture.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/file_io.h"
#include "session/game_state.h"

namespace qvtest {
namespace {

using namespace qv;

std::string Le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

class DataFileTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    std::strcpy(PathName, "./GAME1.QVN");
  }

  // A small database whose sector 2 holds a value in every field.
  void MakeSample(int16_t n = 1000) {
    MakeDatabase(n);
    SECTORS& s = Sectors[2];
    std::memcpy(s.PortType, "SBB", 4);
    std::memcpy(s.Notation, "abc", 4);
    std::memcpy(s.Percentage, "9:5", 4);
    s.Switch = ExploredSw | BustedSw | LaneSw;
    s.Switch2 = ThousandSw | VisitedSw | PrintedSw | ProcessedSw;
    s.RobDay = 17;
    s.Fighters = 250;
    Sectora[2].Quantities[0] = 1000;
    Sectora[2].Quantities[1] = 2000;
    Sectora[2].Quantities[2] = 65535;
    int16_t warps[7] = {1, 3, n, 0, 0, 0, 0};
    std::memcpy(Sectora[2].WarpTo, warps, sizeof warps);
    std::memcpy(NoteLine(0), "first note", 10);
    std::memcpy(NoteLine(NumNoteLines - 1), "   last note", 12);
  }

  void ForgetDatabase() {
    FreeDatabase();
    NumSectors = 1000;
  }

  void Load() {
    DatabaseError error;
    ASSERT_EQ(ReadResult::kOk, LoadDataFile(&error)) << error.message;
  }
  void Save() {
    DatabaseError error;
    ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  }
};

TEST_F(DataFileTest, RoundTripKeepsWhatEachSavingLevelStores) {
  struct Case {
    int16_t level;
    bool fighters, percent, quantities;
  } cases[] = {{0, false, false, false},
               {1, true, false, false},
               {2, true, true, false},
               {3, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    MakeSample();
    SaveCfgOtherOn = c.level;
    ASSERT_NO_FATAL_FAILURE(Save());
    ForgetDatabase();
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(1000, NumSectors);
    const SECTORS& s = Sectors[2];
    EXPECT_STREQ("SBB", s.PortType);
    EXPECT_STREQ("abc", s.Notation);
    EXPECT_EQ(ExploredSw | BustedSw | LaneSw, s.Switch);
    EXPECT_EQ(ThousandSw, s.Switch2) << "per-run bits are cleared";
    EXPECT_EQ(17, s.RobDay);
    EXPECT_EQ(c.fighters ? 250 : 0, s.Fighters);
    EXPECT_STREQ(c.percent ? "9:5" : "   ", s.Percentage);
    EXPECT_EQ(c.quantities ? 65535 : 0, Sectora[2].Quantities[2]);
    EXPECT_EQ(1000, Sectora[2].WarpTo[2]);
    EXPECT_EQ(0, std::memcmp(NoteLine(0), "first note", 10));
    EXPECT_EQ(0, std::memcmp(NoteLine(NumNoteLines - 1), "   last note", 12));
    EXPECT_EQ(c.level, SaveBbsOtherOn);
    // Record sizes of version 30: 24, 26, 29, 35 bytes.
    const int record[] = {24, 26, 29, 35};
    std::string bytes = ReadFile("GAME1.QVN");
    size_t binary = bytes.find('\xFF') + 1;
    EXPECT_EQ(binary + 4 + 8 + 1000u * record[c.level] + 40u * 80, bytes.size());
  }
}

TEST_F(DataFileTest, HeaderIsWrittenAsDecimalTextInFieldOrder) {
  MakeDatabase(1000);
  CurrSector = 234;
  ACmdSent = 2;
  Sessions = 70000;
  RunDay = 30;
  TWVersion = 200;
  MapRoot = 5;
  Experience = 1250;
  Alignment = -150;
  std::strcpy(CurrProduct, "Organics");
  CurrHolds = 35;
  HoloScanOn = 1;
  LastProbedSector = 9;
  DeployMode = 2;
  LaneList[1] = 0x0102;
  ASSERT_NO_FATAL_FAILURE(Save());
  std::string bytes = ReadFile("GAME1.QVN");
  std::string header =
      "QVN 31 234 2 0 70000 0 0 0 0 0 1000 1 1 30 200 5 0 0 1250 -150 O 35 0 0 1 0 9 1 1 0 2 ";
  ASSERT_EQ(header, bytes.substr(0, header.size()));
  EXPECT_EQ(std::string("\xFF\0\0\0\0\x01\0\x02\x01", 9), bytes.substr(header.size(), 9));
  EXPECT_EQ("une   ", bytes.substr(header.size() + 13, 6));
}

TEST_F(DataFileTest, SaveUsesFinishSectorUntilConfirmed) {
  MakeDatabase();
  struct Case {
    int16_t curr, finish, written;
  } cases[] = {{0, 0, 0}, {0, 77, 77}, {55, 77, 77}, {55, 0, 55}};
  for (const Case& c : cases) {
    CurrSector = c.curr;
    FinishSector = c.finish;
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_EQ("QVN 31 " + std::to_string(c.written) + " ",
              ReadFile("GAME1.QVN").substr(0, 8 + std::to_string(c.written).size()));
  }
}

TEST_F(DataFileTest, ExploredRuleDependsOnSubExploredOn) {
  for (int16_t sub : {0, 1}) {
    SCOPED_TRACE(sub);
    MakeDatabase();
    std::memcpy(Sectors[5].PortType, "emt", 4);  // known, bit not stored
    Sectors[6].Switch = ExploredSw;              // bit stored, contents unknown
    SubExploredOn = sub;
    ASSERT_NO_FATAL_FAILURE(Save());
    ForgetDatabase();
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(sub == 0, (Sectors[5].Switch & ExploredSw) != 0);
    EXPECT_TRUE(Sectors[6].Switch & ExploredSw);
    EXPECT_FALSE(Sectors[7].Switch & ExploredSw);
  }
}

TEST_F(DataFileTest, ProductLetterComesBackAsProduct) {
  const char* products[] = {"empty", "Fuel Ore", "Organics", "Equipment", "Colonists", "unknown"};
  for (const char* p : products) {
    MakeDatabase();
    std::strcpy(CurrProduct, p);
    ASSERT_NO_FATAL_FAILURE(Save());
    std::strcpy(CurrProduct, "xyz");
    ForgetDatabase();
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_STREQ(p, CurrProduct);
  }
}

TEST_F(DataFileTest, MissingFileReportsNotOpened) {
  DatabaseError error;
  EXPECT_EQ(ReadResult::kMissing, LoadDataFile(&error));
  EXPECT_TRUE(Sectors.empty());
}

// Old files, each written out byte by byte as that version laid it out.
struct OldRecord {
  std::string port = "SSB", notation = "xy ";
  uint8_t sw = 0x04, sw2 = 0x12;
  int rob = 9, fighters = 300;
  std::string percent = "456";
  int quantity = 321;
  int warps[7] = {2, 3, 0, 0, 0, 0, 0};
};

std::string OldRecordBytes(int version, int level, const OldRecord& r) {
  std::string b = r.port + r.notation;
  if (version >= 8) b += static_cast<char>(r.sw);
  if (version >= 28) b += static_cast<char>(r.sw2);
  if (version >= 20) b += Le16(r.rob);
  if (level >= 1) b += Le16(r.fighters);
  if (level >= 2) b += r.percent;
  if (level >= 3)
    for (int i = 0; i < 3; ++i)
      b += version >= 17 ? Le16(r.quantity) : Le16(r.quantity) + std::string("\x7F\x01", 2);
  for (int w : r.warps) b += Le16(w);
  if (version < 8) b += std::string(6, '\x55');
  return b;
}

struct OldFile {
  int version;
  std::string header;  // text, with its final blank
  std::string prefix;  // marker, reserved bytes, lanes
  int sectors, level;
};

std::string OldFileBytes(const OldFile& f, const OldRecord& sector2) {
  std::string b = f.header + f.prefix;
  OldRecord plain;
  plain.port = "une";
  plain.notation = "   ";
  plain.sw = 0;
  plain.sw2 = 0;
  for (int& w : plain.warps) w = 0;
  for (int n = 1; n <= f.sectors; ++n)
    b += OldRecordBytes(f.version, f.level, n == 2 ? sector2 : plain);
  int notes = (f.sectors / 1000) * 20 + 20;
  for (int i = 0; i < notes; ++i)
    b += std::string(i == 0 ? "old note" : "", i == 0 ? 8 : 0) + std::string(i == 0 ? 72 : 80, ' ');
  return b;
}

TEST_F(DataFileTest, EveryOlderVersionIsRead) {
  const std::string lanes = Le16(1) + Le16(11) + Le16(22) + Le16(33);
  const std::string res4(4, '\0');
  const OldFile files[] = {
      {3, "QVN 3 ", "", 1000, 0},
      {7, "QVN 7 12 3 0 44 ", "", 1000, 0},
      {8, "QVN 8 12 3 0 44 ", "", 1000, 0},
      {11, "QVN 11 12 3 0 44 0 0 ", res4, 1000, 0},
      {12, "QVN 12 12 3 0 44 0 0 ", "\xFF" + res4, 1000, 0},
      {13, "QVN 13 12 3 0 44 0 0 ", "\xFF" + res4 + lanes, 1000, 0},
      {16, "QVN 16 12 3 0 44 0 0 3 0 0 ", "\xFF" + res4 + lanes, 1000, 3},
      {18, "QVN 18 12 3 0 44 0 0 2 0 0 40 ", "\xFF" + res4 + lanes, 40, 2},
      {20, "QVN 20 12 3 0 44 0 0 1 0 0 40 5 6 ", "\xFF" + res4 + lanes, 40, 1},
      {25, "QVN 25 12 3 0 44 0 0 3 0 0 40 5 6 30 200 7 8 9 1250 -150 Organics 35 1 0 1 0 ",
       "\xFF" + res4 + lanes, 40, 3},
      {28, "QVN 28 12 3 0 44 0 0 3 0 0 40 5 6 30 200 7 8 9 1250 -150 C 35 1 0 1 0 4 ",
       "\xFF" + res4 + lanes, 40, 3},
      {29, "QVN 29 12 3 0 44 0 0 3 0 0 40 5 6 30 200 7 8 9 1250 -150 e 35 1 0 1 0 4 2 ",
       "\xFF" + res4 + lanes, 40, 3},
      {30, "QVN 30 12 3 0 44 0 0 3 0 0 5000 5 6 30 200 7 8 9 1250 -150 e 35 1 0 1 0 4 2 1 0 0 ",
       "\xFF" + res4 + lanes, 5000, 3},
  };
  OldRecord sector2;
  for (const OldFile& f : files) {
    SCOPED_TRACE(f.version);
    ResetAllState();
    std::strcpy(PathName, "./GAME1.QVN");
    std::strcpy(CurrProduct, "unknown");
    WriteFile("GAME1.QVN", OldFileBytes(f, sector2));
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(f.sectors, NumSectors);
    EXPECT_EQ(f.version >= 4 ? 12 : 0, FinishSector);
    EXPECT_EQ(f.version >= 5 ? 3 : 0, ACmdSent);
    EXPECT_EQ(f.version >= 7 ? 44 : 0, Sessions);
    EXPECT_EQ(f.version >= 14 ? f.level : 0, SaveBbsOtherOn);
    const SECTORS& s = Sectors[2];
    EXPECT_STREQ("SSB", s.PortType);
    EXPECT_STREQ("xy ", s.Notation);
    uint8_t sw = f.version >= 8 ? 0x04 : 0;
    EXPECT_EQ(sw | ExploredSw, s.Switch) << "SubExploredOn 0: a known sector counts explored";
    EXPECT_EQ(f.version >= 28 ? 0x02 : 0, s.Switch2);
    EXPECT_EQ(f.version >= 20 ? 9 : 0, s.RobDay);
    EXPECT_EQ(f.level >= 1 ? 300 : 0, s.Fighters);
    EXPECT_STREQ(f.level >= 2 ? "456" : "   ", s.Percentage);
    EXPECT_EQ(f.level >= 3 ? 321 : 0, Sectora[2].Quantities[1]);
    EXPECT_EQ(2, Sectora[2].WarpTo[0]);
    EXPECT_EQ(3, Sectora[2].WarpTo[1]);
    EXPECT_EQ(0, Sectora[2].WarpTo[2]);
    EXPECT_EQ(f.version >= 13 ? 33 : 0, LaneList[3]);
    EXPECT_EQ(f.version >= 21 ? 30 : 0, RunDay);
    EXPECT_EQ(f.version >= 22 ? 200 : 103, TWVersion);
    EXPECT_EQ(f.version >= 23 ? 7 : 1, MapRoot);
    EXPECT_EQ(f.version >= 25 ? 1250 : 0, Experience);
    const char* product = f.version == 25   ? "Organics"
                          : f.version == 28 ? "Colonists"
                          : f.version >= 29 ? "empty"
                                            : "unknown";
    EXPECT_STREQ(product, CurrProduct);
    EXPECT_EQ(f.version >= 27 ? 4 : 1, LastProbedSector);
    EXPECT_EQ(f.version >= 29 ? 2 : 1, NavHazThreshold);
    EXPECT_EQ(0, std::memcmp(NoteLine(0), "old note", 8));
  }
}

TEST_F(DataFileTest, BadWarpIsItsOwnKindOfError) {
  MakeDatabase();
  ASSERT_NO_FATAL_FAILURE(Save());
  std::string bytes = ReadFile("GAME1.QVN");
  size_t rec = bytes.find('\xFF') + 13;  // sector 1's record
  struct Case {
    int warp;
    bool bad;
  } cases[] = {{1001, true}, {-1, true}, {0, false}, {1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warp);
    std::string b = bytes;
    b.replace(rec + 10 + 2, 2, Le16(c.warp));  // slot 1
    WriteFile("GAME1.QVN", b);
    ForgetDatabase();
    console.ClearOutput();
    DatabaseError error;
    ReadResult result = LoadDataFile(&error);
    EXPECT_EQ("", console.output()) << "the caller says it";
    if (!c.bad) {
      EXPECT_EQ(ReadResult::kOk, result) << error.message;
      continue;
    }
    EXPECT_EQ(ReadResult::kError, result);
    EXPECT_EQ(DatabaseError::Kind::kBadWarp, error.kind);
    EXPECT_EQ("Bad warp to number " + std::to_string(c.warp) + " for sector 1.", error.message);
    EXPECT_TRUE(Sectors.empty());
    EXPECT_EQ(b, ReadFile("GAME1.QVN"));
  }
}

// The file with header field i (0 = "QVN") replaced by value.
std::string WithField(const std::string& file, int i, const std::string& value) {
  size_t from = 0;
  for (int k = 0; k < i; ++k) from = file.find(' ', from) + 1;
  return file.substr(0, from) + value + file.substr(file.find(' ', from));
}

TEST_F(DataFileTest, DamagedFilesAreRefusedWithTheReasonAndStayUntouched) {
  MakeSample();
  SaveCfgOtherOn = 2;  // percentages stored: 29-byte records
  ASSERT_NO_FATAL_FAILURE(Save());
  const std::string good = ReadFile("GAME1.QVN");
  const size_t binary = good.find('\xFF');
  const size_t sector2 = binary + 13 + 29;
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    return b.replace(at, bytes.size(), bytes);
  };
  // Header fields by position: 2 current sector, 8 saving level, 11 NumSectors,
  // 15 TWVersion, 16 MapRoot, 27 LastProbedSector, 28 NavHazThreshold,
  // 29 DeployNumbFighters, 30 DeployType, 31 DeployMode.
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a Quorvane file"},
      {"other mark", "XYZ 30 ", "not a Quorvane file"},
      {"header cut", good.substr(0, 20), "header is damaged"},
      {"header letters", "QVN 30 12 abc", "header is damaged"},
      {"no marker", patched(binary, "!"), "marker"},
      {"records cut", good.substr(0, binary + 13 + 29 * 500 + 7), "sector 501"},
      {"notes cut", good.substr(0, good.size() - 5), "notes are cut short"},
      {"one byte more", good + "x", "goes on after the database notes"},
      {"garbage after the file", good + std::string(100000, '\x01'), "goes on after"},
      // (Sector 2's warp to 1000 taken out: it would be a bad warp in 999 sectors.)
      {"header a sector short", WithField(patched(sector2 + 15 + 4, Le16(0)), 11, "999"),
       "goes on after"},
      {"header a sector long", WithField(good, 11, "1001"), "sector 1001"},
      {"no sectors", WithField(good, 11, "0"), "NumSectors is 0, outside 1 to 20000"},
      {"too many sectors", WithField(good, 11, "20001"), "NumSectors is 20001, outside 1 to 20000"},
      {"sectors past 16 bits", WithField(good, 11, "85536"), "header is damaged (NumSectors)"},
      {"more sectors than its version held", WithField(WithField(good, 1, "30"), 11, "6000"),
       "NumSectors is 6000, outside 1 to 5000"},
      {"a later version", WithField(good, 1, "32"), "it is version 32, newer than this program"},
      {"current sector past the end", WithField(good, 2, "1001"),
       "the current sector is 1001, outside 0 to 1000"},
      {"current sector negative", WithField(good, 2, "-1"), "the current sector is -1"},
      {"current sector at the limit", WithField(good, 2, "32767"), "the current sector is 32767"},
      {"saving level", WithField(good, 8, "7"), "the saving level is 7, outside 0 to 3"},
      {"game version", WithField(good, 15, "150"), "TWVersion is 150, not 103 or 200"},
      {"mapper root", WithField(good, 16, "1001"), "MapRoot is 1001"},
      {"last probe target", WithField(good, 27, "-5"), "LastProbedSector is -5"},
      {"NavHaz threshold", WithField(good, 28, "101"), "NavHazThreshold is 101, outside 0 to 100"},
      {"fighters to deploy", WithField(good, 29, "0"), "DeployNumbFighters is 0"},
      {"deploy type", WithField(good, 30, "2"), "DeployType is 2, outside 0 to 1"},
      {"deploy mode", WithField(good, 31, "3"), "DeployMode is 3, outside 0 to 2"},
      {"lane port", patched(binary + 5 + 4, Le16(1001)), "a space-lane port is 1001"},
      {"unknown class", patched(sector2, "ZZZ"), "sector 2 has an unknown port class"},
      {"notation", patched(sector2 + 3, "\x1b[2"), "sector 2 has a notation that is not printable"},
      {"percentage", patched(sector2 + 12, std::string(1, '\0')),
       "sector 2 has percentages that are not printable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("GAME1.QVN", c.bytes);
    ForgetDatabase();
    console.ClearOutput();
    DatabaseError error;
    EXPECT_EQ(ReadResult::kError, LoadDataFile(&error));
    EXPECT_EQ(DatabaseError::Kind::kFile, error.kind);
    EXPECT_NE(std::string::npos, error.message.find(c.says)) << error.message;
    EXPECT_EQ("", console.output()) << "the caller says it";
    EXPECT_TRUE(Sectors.empty()) << "nothing half-loaded";
    EXPECT_EQ(0, FinishSector) << "no value taken";
    EXPECT_EQ(c.bytes, ReadFile("GAME1.QVN"));
  }
  // What the sample holds at the edges of the ranges is kept.
  for (const std::string& edge : {WithField(good, 2, "1000"), WithField(good, 2, "0")}) {
    WriteFile("GAME1.QVN", edge);
    ForgetDatabase();
    ASSERT_NO_FATAL_FAILURE(Load());
  }
}

TEST_F(DataFileTest, FilesThatCannotBeLoadedSayWhyInFull) {
  MakeDatabase(5000);
  ASSERT_NO_FATAL_FAILURE(Save());
  const std::string large = ReadFile("GAME1.QVN");
  struct Case {
    const char* what;
    std::string bytes;  // empty: GAME1.QVN is a directory
    int16_t huge;
    DatabaseError::Kind kind;
    const char* message;
  } cases[] = {
      {"not a data file", "QVX 30 ", 1, DatabaseError::Kind::kFile,
       "Data file is not a Quorvane file."},
      {"damaged", "QVN 30 abc", 1, DatabaseError::Kind::kFile,
       "Data file ./GAME1.QVN is damaged: the header is damaged (current sector).\n"
       "The file is left as it is."},
      {"unreadable", "", 1, DatabaseError::Kind::kFile,
       "Unable to read data file ./GAME1.QVN: Is a directory."},
      {"larger than the build holds", large, 0, DatabaseError::Kind::kMemory,
       "Large Universe version required for this bbs database."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("GAME1.QVN");
    if (c.bytes.empty())
      std::filesystem::create_directory("GAME1.QVN");
    else
      WriteFile("GAME1.QVN", c.bytes);
    ForgetDatabase();
    HugeOn = c.huge;
    console.ClearOutput();
    DatabaseError error;
    EXPECT_EQ(ReadResult::kError, LoadDataFile(&error));
    HugeOn = 1;
    EXPECT_EQ(c.kind, error.kind);
    EXPECT_EQ(c.message, error.message);
    EXPECT_EQ("", console.output());
    EXPECT_TRUE(Sectors.empty());
  }
}

ssize_t HalfThenFull(int fd, const void* buf, size_t count) {
  static bool first = true;
  if (first && count > 1) {
    first = false;
    return ::write(fd, buf, count / 2);
  }
  first = true;
  errno = ENOSPC;
  return -1;
}

TEST_F(DataFileTest, InterruptedSaveLeavesTheOldFileWhole) {
  MakeSample();
  ASSERT_NO_FATAL_FAILURE(Save());
  const std::string old_file = ReadFile("GAME1.QVN");
  std::memcpy(Sectors[2].PortType, "BBB", 4);
  AtomicWriteCall = HalfThenFull;
  console.ClearOutput();
  DatabaseError error;
  EXPECT_FALSE(SaveDataFile(&error));
  AtomicWriteCall = nullptr;
  EXPECT_EQ("Unable to save ./GAME1.QVN: No space left on device", error.message);
  EXPECT_EQ("", console.output()) << "the caller says it";
  EXPECT_EQ(old_file, ReadFile("GAME1.QVN"));
  EXPECT_EQ(std::vector<std::string>{"GAME1.QVN"}, DirectoryNames()) << "no temporary left";
  ForgetDatabase();
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_STREQ("SBB", Sectors[2].PortType);
}

TEST_F(DataFileTest, SavesThatCannotBeMadeGiveTheReason) {
  struct Case {
    const char* what;
    const char* path;
    bool database;
    const char* message;
  } cases[] = {
      {"no such directory", "./no/GAME1.QVN", true,
       "Unable to save ./no/GAME1.QVN: No such file or directory"},
      {"no database", "./GAME1.QVN", false, "Unable to save ./GAME1.QVN: no database is loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetDatabase();
    if (c.database) MakeDatabase();
    std::strcpy(PathName, c.path);
    DatabaseError error;
    EXPECT_FALSE(SaveDataFile(&error));
    EXPECT_EQ(DatabaseError::Kind::kFile, error.kind);
    EXPECT_EQ(c.message, error.message);
    EXPECT_EQ("", console.output());
  }
  EXPECT_EQ(std::vector<std::string>{}, DirectoryNames());
}

}  // namespace
}  // namespace qvtest
