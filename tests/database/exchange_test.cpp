// The database exchanged as JSON and as the game computer's listings: exact
// round trips, damaged input refused whole, the listings merged as another
// trader's data file merges.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/exchange_json.h"
#include "database/files_fixture.h"
#include "database/json.h"
#include "database/listing_file.h"
#include "database/merge.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "session/game_state.h"

namespace qvtest {
namespace {

using namespace qv;

// Copies exactly four bytes: three characters and the terminating zero. The literal must therefore
// be three characters long, such as "BSB" or "9:5", and the field must have room for four.
void Put(char* field, const char* three) {
  std::memcpy(field, three, 4);
}

// SaveVariedDatabase leaves its result on disk only and frees the database in memory, so Export
// and the tests work from the named file. A test that changes the sample data must keep the exact
// strings looked for in the JSON and in the listings in step with it.
class ExchangeTest : public FilesTest {
 protected:
  // A 1000-sector database with a value in every field a document carries,
  // saved at level 3 as name.
  void SaveVariedDatabase(const char* name) {
    MakeDatabase(1000);
    // Seven warps is the most a sector may hold, so sector 1 covers a list with no zero after its
    // last entry.
    const int16_t seven[7] = {2, 3, 4, 5, 6, 7, 8};
    std::memcpy(Sectora[1].WarpTo, seven, sizeof seven);
    Put(Sectors[1].PortType, "000");
    Sectors[1].Switch = ExploredSw | LaneSw;
    Put(Sectors[2].PortType, "BSB");
    Put(Sectors[2].Percentage, "9:5");
    // The three characters are A, a quote and a backslash. The last two must be escaped in JSON,
    // so this notation tests the escaping both ways.
    Put(Sectors[2].Notation, "A\"\\");
    Sectora[2].Quantities[0] = 1200;
    // 65535 is the largest value an unsigned 16-bit quantity can hold; read as signed it would
    // come back as -1.
    Sectora[2].Quantities[2] = 65535;
    Sectora[2].WarpTo[0] = 1000;
    Sectors[2].Fighters = 1500;
    // 0x80 here, and 0x04 and 0x08 in Switch2 below, are bits without a name of their own. The
    // export writes them as "switch-0x80", "switch2-0x04" and "switch2-0x08", so that the import
    // can set them again.
    Sectors[2].Switch = ExploredSw | BustedSw | AvoidedSw | UnAccessSw | AccessedSw | 0x80;
    Sectors[2].Switch2 = ThousandSw | 0x04 | 0x08;
    Sectors[2].RobDay = -3;
    Put(Sectors[3].PortType, "999");
    // Both unit bits together give the fighter unit "TM"; ThousandSw alone, as in sector 2, gives
    // "T".
    Sectors[3].Switch2 = ThousandSw | MillionSw;
    Put(Sectors[4].PortType, "emt");
    Put(Sectors[4].Notation, "x~ ");
    Sectors[4].Switch = MergedSw;
    const int16_t gap[3] = {7, 0, 9};  // a list with a hole keeps it
    std::memcpy(Sectora[6].WarpTo, gap, sizeof gap);
    // As a load leaves them: a sector with a port class is explored.
    for (int n = 1; n <= NumSectors; ++n)
      if (std::strcmp(Sectors[n].PortType, "une") != 0) Sectors[n].Switch |= ExploredSw;
    std::memcpy(NoteLine(0), "caf\xE9 \x01\x7F", 7);
    NoteLine(3)[79] = '!';
    FinishSector = 7;
    Experience = -5;
    Alignment = 300;
    // The document carries the product as its first letter, "O", and the import must turn that
    // back into what the data file holds.
    std::strcpy(CurrProduct, "Organics");
    CurrHolds = 40;
    ProbeOn = HoloScanOn = 1;
    LastProbedSector = 9;
    NavHazThreshold = 20;
    DeployNumbFighters = 50;
    DeployType = 1;
    DeployMode = 2;
    // The closing 0 belongs to the exported list, which reads [1, 3, 9, 0].
    const int16_t lanes[4] = {1, 3, 9, 0};
    std::memcpy(LaneList, lanes, sizeof lanes);
    MapRoot = 2;
    RunDay = 12;
    TWVersion = 103;
    Sessions = 123456;
    ACmdSent = 3;
    SaveCfgOtherOn = 3;
    // SaveDataFile takes its target from PathName, so the path must be set before the call.
    std::snprintf(PathName, sizeof PathName, "./%s", name);
    DatabaseError error;
    // A failed ASSERT returns from this helper only, not from the test that called it; the test
    // would go on without a saved file.
    ASSERT_TRUE(SaveDataFile(&error)) << error.message;
    FreeDatabase();
  }

  // Each call overwrites out.json, so a test that compares two exports must keep the returned
  // string. EXPECT is used because ASSERT cannot return from a function that gives back a value.
  std::string Export(const std::string& from) {
    DatabaseError error;
    EXPECT_TRUE(ExportJsonFile(from, "out.json", &error)) << error.message;
    return ReadFile("out.json");
  }
};

TEST_F(ExchangeTest, JsonRoundTripIsExactBothWays) {
  SaveVariedDatabase("A.QVN");
  const std::string json = Export("A.QVN");
  DatabaseError error;
  WriteFile("in.json", json);
  ASSERT_TRUE(ImportJsonFile("in.json", "B.QVN", &error)) << error.message;
  // database -> JSON -> database gives the same file, JSON -> database ->
  // JSON the same document.
  const std::string a = ReadFile("A.QVN"), b = ReadFile("B.QVN");
  EXPECT_EQ(b.size(), a.size());
  // If the files agree, mismatch stops at the end and the offset equals the size. If they differ,
  // say, at byte 12, the failure prints 12 beside the size, which is easier to use than two binary
  // files.
  EXPECT_EQ(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin(),
            static_cast<long>(a.size()))
      << "the first byte that differs";
  EXPECT_EQ(Export("B.QVN"), json);
  // The document says what it holds in its own words.
  for (const char* part :
       {"{\"sector\": 2, \"port\": \"BSB\", \"percent\": \"9:5\", \"quantities\": [1200, 0, "
        "65535], \"warps\": [1000], \"fighters\": 1500, \"fighter_unit\": \"T\", \"notation\": "
        "\"A\\\"\\\\\", \"rob_day\": -3, \"marks\": [\"explored\", \"busted\", \"inaccessible\", "
        "\"avoided\", \"accessed\", \"switch-0x80\", \"switch2-0x04\", \"switch2-0x08\"]}",
        "\"warps\": [7, 0, 9]", "\"fighter_unit\": \"TM\"", "\"caf\\u00E9 \\u0001\\u007F\"",
        "\"sector\": 7,", "\"product\": \"O\"", "\"lanes\": [1, 3, 9, 0]", "\"sessions\": 123456",
        "\"deploy_mode\": 2", "\"num_sectors\": 1000", "\"save_level\": 3"})
    EXPECT_NE(json.find(part), std::string::npos) << part;
}

TEST_F(ExchangeTest, RefusedDocumentsNameTheFaultAndWriteNothing) {
  SaveVariedDatabase("A.QVN");
  const std::string json = Export("A.QVN");
  // Replaces the first occurrence of a text in a copy of the good document, so each case built
  // with it carries one fault. If the text is gone because the export format changed, the EXPECT
  // says so, instead of leaving an undamaged document to be imported.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = json;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // The problem is only a fragment that the message must contain, so a case may leave out the
  // sector or the line number.
  struct Case {
    std::string document;
    const char* problem;
  } cases[] = {
      {with("\"warps\": [1000]", "\"warps\": [1001]"), "sector 2 warps: 1001 is outside 0 to 1000"},
      {with("\"warps\": [1000]", "\"warps\": [1, 2, 3, 4, 5, 6, 7, 8]"),
       "sector 2 warps: a list of at most 7 numbers expected"},
      {with("{\"sector\": 5,", "{\"sector\": 6,"), "sector 5: 6 is outside 5 to 5"},
      {with("\"rob_day\": -3,", "\"rob_day\": -3, \"colour\": 1,"), "unknown member \"colour\""},
      {with("\"rob_day\": -3, ", ""), "sector 2: member \"rob_day\" missing"},
      {with("\"port\": \"BSB\"", "\"port\": \"XYZ\""), "sector 2 port: not a port class"},
      {with("\"port\": \"BSB\"", "\"port\": \"BS\""), "sector 2 port: 3 characters expected"},
      {with("\"fighters\": 1500", "\"fighters\": 15.5"), "not a whole number"},
      {with("\"fighters\": 1500", "\"fighters\": 65536"), "65536 is outside 0 to 65535"},
      {with("\"marks\": [\"explored\", \"busted\"", "\"marks\": [\"explored\", \"bust\""),
       "sector 2 marks: not the name of a mark"},
      {with("\"nav_haz_threshold\": 20", "\"nav_haz_threshold\": 101"),
       "game nav_haz_threshold: 101 is outside 0 to 100"},
      {with("\"notation\": \"x~ \"", "\"notation\": \"x\\u0100 \""), "a character above 255"},
      {with("\"notation\": \"x~ \"", "\"notation\": \"x\\u0007 \""),
       "sector 4 has a notation that is not printable"},
      {with("\"save_level\": 3", "\"save_level\": 1"), "sector 2 percent would not read back"},
      {with("\"format\": \"quorvane-database\"", "\"format\": \"other\""), "format:"},
      {with("\"num_sectors\": 1000", "\"num_sectors\": 999"), "a list of 999 sectors expected"},
      {with("\"num_sectors\": 1000", "\"num_sectors\": 20001"),
       "num_sectors: 20001 is outside 1 to 20000"},
      {with("\"num_sectors\": 1000", "\"num_sectors\": 1000, \"num_sectors\": 1000"),
       "\"num_sectors\" given twice"},
      {json.substr(0, json.size() / 2), "line "},
      {"", "the document ends where a value should be"},
  };
  // The target already has contents, so the test catches an import that empties or replaces the
  // file before it has checked the whole document.
  WriteFile("B.QVN", "old");
  for (const Case& c : cases) {
    WriteFile("in.json", c.document);
    // A new error for each case keeps the message of an earlier refusal from satisfying the
    // checks.
    DatabaseError error;
    EXPECT_FALSE(ImportJsonFile("in.json", "B.QVN", &error)) << c.problem;
    EXPECT_NE(error.message.find(c.problem), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("Nothing was written"), std::string::npos) << error.message;
    EXPECT_EQ(ReadFile("B.QVN"), "old") << c.problem;
  }
}

// The largest universe, with five-digit sectors at its end, both ways: the
// document and the listings.
TEST_F(ExchangeTest, LargestUniverseGoesThroughJsonAndTheListingsWhole) {
  // 20000 is the upper limit that the import accepts for num_sectors; the refused documents above
  // try 20001.
  MakeDatabase(20000);
  // A four-digit number between two five-digit ones shows whether the listing keeps its columns
  // aligned.
  const int16_t far[3] = {19999, 5001, 12345};
  std::memcpy(Sectora[20000].WarpTo, far, sizeof far);
  Put(Sectors[20000].PortType, "SBB");
  Put(Sectors[20000].Percentage, "1:2");
  Sectors[20000].Switch = ExploredSw;
  Sectora[20000].Quantities[1] = 2000;
  // A second sector with data, away from the end. It holds only a warp, so the import below must
  // count two merged sectors.
  Sectora[12345].WarpTo[0] = 20000;
  SaveCfgOtherOn = 3;
  std::strcpy(PathName, "./A.QVN");
  DatabaseError error;
  ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  FreeDatabase();
  const std::string json = Export("A.QVN");
  EXPECT_NE(json.find("\"num_sectors\": 20000"), std::string::npos);
  EXPECT_NE(json.find("{\"sector\": 20000, \"port\": \"SBB\""), std::string::npos);
  WriteFile("in.json", json);
  ASSERT_TRUE(ImportJsonFile("in.json", "B.QVN", &error)) << error.message;
  // Compared with == inside EXPECT_TRUE so that a failure prints the short message and not the
  // contents of both files.
  EXPECT_TRUE(ReadFile("A.QVN") == ReadFile("B.QVN")) << "the same data file";

  ASSERT_TRUE(ExportListingFile("A.QVN", "a.txt", &error)) << error.message;
  const std::string listing = ReadFile("a.txt");
  // With five-digit sectors the first column is five wide and each warp takes six, so 5001 has two
  // spaces before it.
  EXPECT_NE(listing.find("20000 19999  5001 12345\r\n"), std::string::npos);
  // The listings are merged into an existing data file, so an empty one of the same size is saved
  // first.
  MakeDatabase(20000);
  std::strcpy(PathName, "./C.QVN");
  ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  int16_t merged = 0;
  ASSERT_TRUE(ImportListingFile("a.txt", "C.QVN", &merged, &error)) << error.message;
  EXPECT_EQ(merged, 2);
  ASSERT_EQ(LoadDataFileFrom("C.QVN", &error), ReadResult::kOk) << error.message;
  // The fourth element is compared too, to show that the list ends in 0 after its three warps.
  EXPECT_EQ(std::vector<int16_t>(Sectora[20000].WarpTo, Sectora[20000].WarpTo + 4),
            (std::vector<int16_t>{19999, 5001, 12345, 0}));
  EXPECT_STREQ(Sectors[20000].PortType, "SBB");
  EXPECT_EQ(Sectora[12345].WarpTo[0], 20000);
}

TEST_F(ExchangeTest, ErrorsGiveTheLineOfTheFault) {
  JsonValue v;
  std::string problem;
  EXPECT_FALSE(ParseJson("{\n\"a\": [1,\n2,\n x]}", &v, &problem));
  EXPECT_EQ(problem, "line 4: not a JSON value");
  // The brackets balance, so the depth limit of 64 is the only reason to refuse this text.
  EXPECT_FALSE(ParseJson(std::string(100, '[') + std::string(100, ']'), &v, &problem));
  EXPECT_EQ(problem, "line 1: nesting deeper than 64");
  // The loop brings the list to 2000001 numbers, just past the limit. With the bracket added below
  // it is valid JSON, refused for its size alone.
  std::string many = "[0";
  for (int i = 0; i < 2000000; ++i) many += ",0";
  EXPECT_FALSE(ParseJson(many + "]", &v, &problem));
  EXPECT_EQ(problem, "line 1: more than 2000000 values");
  // A byte above 127 reads the same from its escape and from its UTF-8 form.
  ASSERT_TRUE(ParseJson("[\"\\u00e9\", \"\xC3\xA9\"]", &v, &problem)) << problem;
  // Parsed text holds one byte per character, so both spellings become the single byte E9. This is
  // also why the import refuses a character above 255.
  EXPECT_EQ(v.items[0].text, "\xE9");
  EXPECT_EQ(v.items[1].text, "\xE9");
}

// The schema in docs/ names the members the export writes, in its order,
// and every mark.
TEST_F(ExchangeTest, TheSchemaDescribesTheDocument) {
  SaveVariedDatabase("A.QVN");
  JsonValue doc, schema;
  std::string problem;
  ASSERT_TRUE(ParseJson(Export("A.QVN"), &doc, &problem)) << problem;
  ASSERT_TRUE(ParseJson(ReadFile(std::string(QV_SOURCE_DIR) + "/docs/database.schema.json"),
                        &schema, &problem))
      << problem;
  // Names are collected in document order and compared as lists, so a member moved in the export
  // must move in the schema's "required" list as well.
  auto names = [](const JsonValue& object) {
    std::vector<std::string> n;
    for (const auto& [key, value] : object.members) n.push_back(key);
    return n;
  };
  auto required = [](const JsonValue& object) {
    std::vector<std::string> n;
    for (const JsonValue& v : object.Find("required")->items) n.push_back(v.text);
    return n;
  };
  const JsonValue& props = *schema.Find("properties");
  const JsonValue& sector = *schema.Find("$defs")->Find("sector");
  EXPECT_EQ(required(schema), names(doc));
  for (const char* group : {"ship", "game", "mapper"})
    EXPECT_EQ(required(*props.Find(group)), names(*doc.Find(group))) << group;
  // The sector list starts at sector 1, so index 1 is sector 2.
  EXPECT_EQ(required(sector), names(doc.Find("sectors")->items[1]));
  std::vector<std::string> marks;
  for (const JsonValue& v : doc.Find("sectors")->items[1].Find("marks")->items)
    marks.push_back(v.text);
  std::vector<std::string> schema_marks;
  for (const JsonValue& v :
       sector.Find("properties")->Find("marks")->Find("items")->Find("enum")->items)
    schema_marks.push_back(v.text);
  // Sector 2 carries every mark but merged and lane, which 1 and 4 carry.
  marks.insert(marks.begin() + 3, "merged");
  // This index counts after "merged" has gone in. The order becomes explored, busted,
  // inaccessible, merged, avoided, lane, accessed and then the unnamed bits; swapping the two
  // insertions would give another order.
  marks.insert(marks.begin() + 5, "lane");
  EXPECT_EQ(schema_marks, marks);
}

class ListingTest : public ExchangeTest {
 protected:
  // Ends each line with CR LF. An empty string gives a blank line, which still counts in the line
  // numbers of error messages.
  static std::string Listing(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
  }
};

TEST_F(ListingTest, ExportedListingsImportIntoAFreshDatabase) {
  SaveVariedDatabase("A.QVN");
  DatabaseError error;
  ASSERT_TRUE(ExportListingFile("A.QVN", "a.txt", &error)) << error.message;
  const std::string listing = ReadFile("a.txt");
  EXPECT_NE(listing.find("   1    2    3    4    5    6    7    8\r\n"), std::string::npos)
      << listing;
  // A minus sign marks a product with B in the port class, a blank one with S. The percentage
  // characters stand for tens: in "9:5" the 9 gives 90%, the colon, which follows 9 in ASCII,
  // gives 100%, and the 5 gives 50%.
  EXPECT_NE(listing.find("   2 - 1200  90%      0 100% -65535  50%\r\n"), std::string::npos)
      << listing;
  MakeDatabase(1000);
  std::strcpy(PathName, "./B.QVN");
  SaveCfgOtherOn = 3;
  ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  int16_t merged = 0;
  ASSERT_TRUE(ImportListingFile("a.txt", "B.QVN", &merged, &error)) << error.message;
  EXPECT_EQ(merged, 3);  // 1, 2 and 6: the sectors with warps or a trading port
  ASSERT_EQ(LoadDataFileFrom("B.QVN", &error), ReadResult::kOk) << error.message;
  EXPECT_EQ(std::vector<int16_t>(Sectora[1].WarpTo, Sectora[1].WarpTo + 7),
            (std::vector<int16_t>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_STREQ(Sectors[1].PortType, "emt");  // a class 0 port is not in the port listing
  EXPECT_STREQ(Sectors[2].PortType, "BSB");
  EXPECT_STREQ(Sectors[2].Percentage, "9:5");
  EXPECT_EQ(Sectora[2].Quantities[2], 65535);
  EXPECT_EQ(Sectora[2].WarpTo[0], 1000);
  // The listings carry only warps and port figures, so the busted, avoided and other marks of the
  // original sector do not arrive; the merge adds its own mark.
  EXPECT_EQ(Sectors[2].Switch, ExploredSw | MergedSw);
  EXPECT_STREQ(Sectors[2].Notation, "   ");
  EXPECT_EQ(Sectora[6].WarpTo[0], 7);  // the list ends at its hole
  EXPECT_EQ(Sectora[6].WarpTo[2], 0);
  EXPECT_STREQ(Sectors[3].PortType, "une");
}

TEST_F(ListingTest, MergeTakesOnlySectorsNeverSeen) {
  MakeDatabase(1000);
  Put(Sectors[5].PortType, "SSB");
  Put(Sectors[5].Notation, "hom");
  Put(Sectors[5].Percentage, "555");
  Sectors[5].Switch = ExploredSw;
  Sectora[5].WarpTo[0] = 6;
  // Sector 7 has fighters and a notation but no ExploredSw, so the merge must still treat it as
  // never seen.
  Sectors[7].Fighters = 40;
  Put(Sectors[7].Notation, "fig");
  ListingFile listing;
  ASSERT_TRUE(ReadListingFile(
      Listing({"   5    9   10", "   7    8", ":", "   5 -  100  10% -  200  20% -  300  30%",
               "   7    100 100% -  200  20%    300  30%"}),
      &listing));
  // Both sectors appear in the warp rows and again in the port rows, yet the result is 1: sector 5
  // is skipped and sector 7 counts once.
  EXPECT_EQ(MergeListing(listing), 1);
  // 5 was explored: nothing of it changes.
  EXPECT_STREQ(Sectors[5].PortType, "SSB");
  EXPECT_STREQ(Sectors[5].Percentage, "555");
  EXPECT_EQ(Sectora[5].WarpTo[0], 6);
  EXPECT_EQ(Sectora[5].WarpTo[1], 0);
  EXPECT_EQ(Sectors[5].Switch, ExploredSw);
  // 7 was never seen: its port and warps come in, its own notation and
  // fighters stay, and taking merged data out again clears it.
  EXPECT_STREQ(Sectors[7].PortType, "SBS");
  // The port row is read back by the same rule as it is written: 100%, 20% and 30% become a colon,
  // 2 and 3, and the blank, minus and blank before the amounts become SBS.
  EXPECT_STREQ(Sectors[7].Percentage, ":23");
  EXPECT_EQ(Sectora[7].WarpTo[0], 8);
  EXPECT_EQ(Sectors[7].Fighters, 40);
  EXPECT_STREQ(Sectors[7].Notation, "fig");
  EXPECT_EQ(UnMerge(), 1);
  EXPECT_STREQ(Sectors[7].PortType, "une");
  EXPECT_EQ(Sectora[7].WarpTo[0], 0);
}

TEST_F(ListingTest, DamagedLinesAreNamedAndNothingIsImported) {
  MakeDatabase(1000);
  std::strcpy(PathName, "./B.QVN");
  SaveCfgOtherOn = 3;
  DatabaseError error;
  ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  // The bytes of the saved file are kept so that each refusal can be checked against them.
  const std::string before = ReadFile("B.QVN");
  // One entry in refused for each bad line, since the number of entries is also the count expected
  // in the message. Several cases put good lines around the bad ones, to show that one refused
  // line stops the whole import.
  struct Case {
    std::string listing;
    std::vector<std::string> refused;
  } cases[] = {
      {Listing({"   1    2    3", "1200    1    2", "   4    5"}),
       {"line 2: sector 1200 is outside 1 to 1000"}},
      {Listing({"   1    2 1001", "   2    1", "   3    0"}),
       {"line 1: a warp outside 1 to 1000", "line 3: a warp outside 1 to 1000"}},
      {Listing({"   1    2    3    4    5    6    7    8    9"}),
       {"line 1: more than seven warps"}},
      {Listing({"   1    2", "", "   1    3"}), {"line 3: sector 1 is in the warp listing twice"}},
      {Listing({"   1 -  500  20% -  800  30%", "   2 -  500  20% -  800  30% -  900 101%"}),
       {"line 1: not a port line", "line 2: not a port line"}},
      {Listing({"Sector 4 has warps to sector(s) :  5 - 6", "   3   4x"}),
       {"line 1: not a warp line", "line 2: not a warp line"}},
      {Listing({"   5", "   6    7x", "   7    8"}),
       {"line 1: a sector without warps", "line 2: not a warp line"}},
      {"   1    2\n   2    1\n\x1b[0m   3    4\n", {"line 3: not a warp line"}},
  };
  for (const Case& c : cases) {
    WriteFile("in.txt", c.listing);
    // Starts at -1 so that the 0 expected below proves the import sets the count even when it
    // refuses.
    int16_t merged = -1;
    EXPECT_FALSE(ImportListingFile("in.txt", "B.QVN", &merged, &error)) << c.listing;
    for (const std::string& r : c.refused)
      EXPECT_NE(error.message.find(r), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(std::to_string(c.refused.size()) +
                                 " line(s) refused; nothing was imported."),
              std::string::npos)
        << error.message;
    EXPECT_EQ(merged, 0);
    EXPECT_EQ(ReadFile("B.QVN"), before) << c.listing;
  }
}

}  // namespace
}  // namespace qvtest
