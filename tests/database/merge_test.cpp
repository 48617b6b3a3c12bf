#include "database/merge.h"

#include <cstring>

#include "database/config.h"
#include "database/datafile.h"
#include "database/files_fixture.h"
#include "database/sectors.h"

namespace qvtest {
namespace {

using namespace qv;

class MergeTest : public FilesTest {
 protected:
  // The other trader's file, n sectors at saving level 0: sectors 1..known
  // known as class 2 ports with warps to the next sector.
  std::vector<uint8_t> OtherFile(int16_t n, int16_t known) {
    MakeDatabase(n);
    for (int16_t s = 1; s <= known; ++s) {
      std::memcpy(Sectors[s].PortType, "BSB", 4);
      Sectora[s].WarpTo[0] = static_cast<int16_t>(s % n + 1);
    }
    std::strcpy(PathName, "./OTHER.QVN");
    DatabaseError error;
    EXPECT_TRUE(SaveDataFile(&error)) << error.message;
    FreeDatabase();
    MakeDatabase(1000);
    std::string bytes = ReadFile("OTHER.QVN");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  int16_t Merged() {
    int16_t c = 0;
    for (int n = 1; n <= NumSectors; ++n) c += (Sectors[n].Switch & MergedSw) != 0;
    return c;
  }
};

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST_F(MergeTest, WhatStopsAMergeIsReturned) {
  using Kind = DatabaseError::Kind;
  const std::vector<uint8_t> good = OtherFile(5000, 20);
  const size_t records = std::string(good.begin(), good.end()).find('\xFF') + 13;
  std::vector<uint8_t> bad_warp = good, cut = good;
  bad_warp[records + 9 * 24 + 10] = static_cast<uint8_t>(1200 & 0xFF);  // sector 10 to 1200
  bad_warp[records + 9 * 24 + 11] = static_cast<uint8_t>(1200 >> 8);
  cut.resize(records + 24 * 3 + 5);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t merged;
    bool abandoned;
    bool error;
    Kind kind;
    const char* message;
  } cases[] = {
      {"whole", good, 20, false, false, Kind::kFile, ""},
      {"bad warp", bad_warp, 9, true, true, Kind::kBadWarp,
       "Bad warp to number 1200 for sector 10."},
      {"records cut", cut, 3, false, true, Kind::kFile,
       "Merge file ./X.QVN is damaged: it ends in the record of sector 4."},
      {"not ours", Bytes("ZIP 30 "), 0, true, true, Kind::kFile,
       "Merge file is not a Quorvane file."},
      {"too new", Bytes("QVN 32 1 1"), 0, true, true, Kind::kFile,
       "Merge code not updated for this version."},
      {"too old", Bytes("QVN 18 1 1"), 0, true, true, Kind::kFile,
       "Merge from file must first be used with later release."},
      {"header cut", Bytes("QVN 30 1 2 0"), 0, true, true, Kind::kFile,
       "Merge file ./X.QVN is damaged: the header is damaged (Sessions)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeDatabase();
    MakeDatabase(1000);
    console.ClearOutput();
    MergeResult r = MergeBytes("./X.QVN", c.bytes);
    EXPECT_EQ(c.merged, r.merged);
    EXPECT_EQ(c.merged, Merged()) << "what was taken over stays";
    EXPECT_EQ(c.abandoned, r.abandoned);
    ASSERT_EQ(c.error, r.error.has_value());
    if (c.error) {
      EXPECT_EQ(c.kind, r.error->kind);
      EXPECT_EQ(c.message, r.error->message);
    }
    EXPECT_EQ("", console.output()) << "the caller says it";
  }
}

TEST_F(MergeTest, FileIsFoundByTheTypedName) {
  const std::vector<uint8_t> other = OtherFile(1000, 5);
  std::filesystem::create_directory("sub");
  std::filesystem::rename("OTHER.QVN", "sub/OTHER.DAT");
  struct Case {
    const char* typed;
    const char* path;
  } cases[] = {{"OTHER", "./OTHER.QVN"},
               {"OTHER.DAT", "./OTHER.DAT"},
               {"sub/OTHER.DAT", "sub/OTHER.DAT"},
               {"C:OTHER", "C:OTHER.QVN"}};
  for (const Case& c : cases) EXPECT_EQ(c.path, MergePath(c.typed)) << c.typed;
  MergeResult r = MergeFile("./OTHER.DAT");
  EXPECT_TRUE(r.abandoned);
  ASSERT_TRUE(r.error);
  EXPECT_EQ("Unable to open merge file using ./OTHER.DAT \nas path and filename.",
            r.error->message);
  r = MergeFile("sub/OTHER.DAT");
  EXPECT_FALSE(r.error);
  EXPECT_EQ(5, r.merged);
}

TEST_F(MergeTest, UnmergeCountsWhatItTakesOut) {
  MergeBytes("./OTHER.QVN", OtherFile(1000, 30));
  Sectors[7].Switch &= static_cast<uint8_t>(~MergedSw);  // seen since
  EXPECT_EQ(29, UnMerge());
  EXPECT_EQ(0, Merged());
  EXPECT_STREQ("BSB", Sectors[7].PortType);
  EXPECT_STREQ("une", Sectors[8].PortType);
  EXPECT_EQ("", console.output());
}

}  // namespace
}  // namespace qvtest
