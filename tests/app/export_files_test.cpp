// /V against a scripted game: which files each mode makes and what each
// holds (the game's own text, without carriage returns and escape
// sequences), the game's question answered as it asks it, nothing sent after
// a wait that failed, and directories that cannot be used.
#include "app/export_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/computer.h"
#include "database/config.h"
#include "database/files_fixture.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;
namespace fs = std::filesystem;

const std::string kPrompt = "\r\n\x1b[35mCommand [TL=00:00:00]:[1] (?=Help)? : ";
const std::string kComputer = "\r\n\x1b[35mComputer command [TL=00:00:00]:[1] (?=Help)? ";

// A key the program sends and the game's reply; marker: a word only that
// reply holds.
struct Step {
  std::string keys, reply, marker;
};

const Step kVersion{"V", "V\r\n\x1b[1;33mVERSION-SCREEN\x1b[0m" + kPrompt, "VERSION-SCREEN"};
const Step kScan1{"K", "K\r\nScan which (1=sectors, 2=ports) ? ", ""};
const Step kSectors{"1", "1\r\nKNOWN-SECTORS" + kPrompt, "KNOWN-SECTORS"};
const Step kScan2{"K", "K\r\nScan which (1=sectors, 2=ports) ? ", ""};
const Step kPorts{"2", "2\r\nKNOWN-PORTS" + kPrompt, "KNOWN-PORTS"};
const Step kComp{"C", "C\r\n<Computer activated>" + kComputer, ""};
const Step kAvoids{"X", "X\r\nAVOIDED-LIST" + kComputer, "AVOIDED-LIST"};
const Step kLeave{"Q", "Q\r\n<Computer deactivated>" + kPrompt, ""};
const Step kFighters{"G", "G\r\nDEPLOYED-FIGHTERS" + kPrompt, "DEPLOYED-FIGHTERS"};
const Step kInter{InterString, "\r\n: ", ""};
const Step kWarps{"I", "I\r\n   1   2   3\r\n   2   1 CIM-WARPS\r\n: ", "CIM-WARPS"};
const Step kEndInter{"Q", "Q\r\nENDINTERROG" + kComputer, ""};
const Step kPortLines{"R", "R\r\n   5 - 100  50% CIM-PORTS\r\n: ", "CIM-PORTS"};
const Step kBothOut{"QQ", "QQ\r\nENDINTERROG" + kComputer + "\r\n<Computer deactivated>" + kPrompt,
                    ""};

std::vector<Step> Opening() {
  return {kVersion, kScan1, kSectors, kScan2, kPorts, kComp, kAvoids, kLeave};
}
std::vector<Step> Fighters() {
  return {kFighters};
}
std::vector<Step> SectorLines() {
  return {kComp, kInter, kWarps, kEndInter, kLeave};
}
std::vector<Step> PortLines() {
  return {kComp, kInter, kPortLines, kBothOut};
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Keys(const std::vector<Step>& steps, size_t count = 1000) {
  std::string keys;
  for (size_t i = 0; i < steps.size() && i < count; ++i) keys += steps[i].keys;
  return keys;
}

class ExportFilesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDatabase();
    std::strcpy(PathName, "./MYBBS.QVN");
    fs::create_directory("assist");
    fs::create_directory("view");
    std::strcpy(TWAssistPath, "assist/");
    std::strcpy(TWViewPath, "view");  // no '/' at its end
  }
  // The game answers each step in turn; then the line closes.
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) line->When(s.keys, s.reply);
  }
  std::string File(const std::string& path) { return ReadFile(path); }
  std::vector<std::string> Made() {
    std::vector<std::string> made;
    for (const char* dir : {"assist", "view"})
      for (const auto& e : fs::directory_iterator(dir))
        made.push_back(std::string(dir) + "/" + e.path().filename().string());
    std::sort(made.begin(), made.end());
    return made;
  }
};

TEST_F(ExportFilesTest, EachModeMakesItsFilesOfTheGamesOwnText) {
  struct Case {
    int16_t mode;
    std::vector<Step> game;
    std::vector<std::string> made;
    // Which listings each file holds.
    std::vector<std::pair<std::string, std::vector<std::string>>> holds;
  } cases[] = {
      {0,
       Opening() + Fighters() + SectorLines() + PortLines(),
       {"assist/MYBBS.TXT", "view/MYBBS.FTR", "view/MYBBS.PRT", "view/MYBBS.SCT"},
       {{"assist/MYBBS.TXT",
         {"VERSION-SCREEN", "KNOWN-SECTORS", "KNOWN-PORTS", "AVOIDED-LIST", "DEPLOYED-FIGHTERS",
          "CIM-WARPS", "CIM-PORTS"}},
        {"view/MYBBS.FTR", {"DEPLOYED-FIGHTERS"}},
        {"view/MYBBS.SCT", {"CIM-WARPS"}},
        {"view/MYBBS.PRT", {"CIM-PORTS"}}}},
      {1,
       Opening() + Fighters(),
       {"assist/MYBBS.TXT", "view/MYBBS.FTR"},
       {{"assist/MYBBS.TXT",
         {"VERSION-SCREEN", "KNOWN-SECTORS", "KNOWN-PORTS", "AVOIDED-LIST", "DEPLOYED-FIGHTERS"}},
        {"view/MYBBS.FTR", {"DEPLOYED-FIGHTERS"}}}},
      {2,
       SectorLines(),
       {"assist/MYBBS.TXT", "view/MYBBS.SCT"},
       {{"assist/MYBBS.TXT", {"CIM-WARPS"}}, {"view/MYBBS.SCT", {"CIM-WARPS"}}}},
      {3,
       PortLines(),
       {"assist/MYBBS.TXT", "view/MYBBS.PRT"},
       {{"assist/MYBBS.TXT", {"CIM-PORTS"}}, {"view/MYBBS.PRT", {"CIM-PORTS"}}}},
  };
  const std::vector<std::string> all = {"VERSION-SCREEN", "KNOWN-SECTORS",     "KNOWN-PORTS",
                                        "AVOIDED-LIST",   "DEPLOYED-FIGHTERS", "CIM-WARPS",
                                        "CIM-PORTS"};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    for (const char* dir : {"assist", "view"})
      for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    line = InstallScriptedLine();
    Play(c.game);
    console.PushKeys("y");  // the interrogation warning, for modes 0 and 3
    OfflineFiles(c.mode);
    EXPECT_EQ(line->sent(), Keys(c.game));
    EXPECT_EQ(Made(), c.made);
    for (const auto& [path, listings] : c.holds) {
      const std::string text = File(path);
      EXPECT_EQ(text.find('\r'), std::string::npos) << path;
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << path;
      size_t at = 0;
      for (const std::string& m : all) {
        const bool held = std::find(listings.begin(), listings.end(), m) != listings.end();
        const size_t found = text.find(m);
        EXPECT_EQ(found != std::string::npos, held) << path << " and " << m << ":\n" << text;
        if (held && found != std::string::npos) {
          EXPECT_GE(found, at) << path << ": " << m << " out of order";
          at = found;
        }
      }
    }
    EXPECT_EQ(line->pending_rules(), 0u);
    while (console.keys_left()) console.ReadKey();
  }
}

// The fighter file holds the reply to G from the key on, as the game sent
// it, to the prompt that follows.
TEST_F(ExportFilesTest, AViewFileIsTheReplyToItsCommand) {
  TWAssistPath[0] = '\0';
  Play(Fighters());
  OfflineFiles(1);
  EXPECT_EQ(line->sent(), "G") << "no opening section without the TWASSIST file";
  EXPECT_EQ(Made(), std::vector<std::string>{"view/MYBBS.FTR"});
  EXPECT_EQ(File("view/MYBBS.FTR"), "G\nDEPLOYED-FIGHTERS\nCommand [TL=00:00:00]:[1] (?=Help)");
}

TEST_F(ExportFilesTest, OnlyTheAssistPathAndModeTwoPutTheSectorsInTheAssistFile) {
  TWViewPath[0] = '\0';
  Play(SectorLines());
  OfflineFiles(2);
  EXPECT_EQ(Made(), std::vector<std::string>{"assist/MYBBS.TXT"});
  EXPECT_NE(File("assist/MYBBS.TXT").find("   2   1 CIM-WARPS\n:"), std::string::npos);
}

// A game that lists at K without asking which (version 1.03's way) gets no
// "1" or "2"; one that asks gets its answer, whatever TWVersion says.
TEST_F(ExportFilesTest, ScanWhichIsAnsweredWhenTheGameAsks) {
  const Step listed{"K", "K\r\nKNOWN-SECTORS" + kPrompt, "KNOWN-SECTORS"};
  struct Case {
    int16_t version;
    std::vector<Step> game;
  } cases[] = {{200, std::vector<Step>{kVersion, listed, kComp, kAvoids, kLeave} + Fighters()},
               {103, Opening() + Fighters()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TWVersion = c.version;
    line = InstallScriptedLine();
    Play(c.game);
    OfflineFiles(1);
    EXPECT_EQ(line->sent(), Keys(c.game));
    EXPECT_EQ(line->pending_rules(), 0u);
  }
}

// The game goes silent at each reply in turn, and the wait gives up (as on
// ESC): nothing is sent after it, and the files are closed.
TEST_F(ExportFilesTest, AfterAFailedWaitNothingMoreIsSent) {
  const std::vector<Step> game = Opening() + Fighters() + SectorLines() + PortLines();
  for (size_t silent = 0; silent < game.size(); ++silent) {
    SCOPED_TRACE("the game does not answer step " + std::to_string(silent + 1) + ", " +
                 game[silent].keys);
    line = InstallScriptedLine();
    line->KeepOpen(true);
    ComputerOn = 0;  // a fresh game at its command prompt
    Play(std::vector<Step>(game.begin(), game.begin() + static_cast<long>(silent)));
    console.PushKeys("y");
    OfflineFiles(0);
    EXPECT_EQ(line->sent(), Keys(game, silent + 1));
    EXPECT_EQ(AssistFile, nullptr);
    EXPECT_EQ(ViewFile, nullptr);
    EXPECT_NE(console.output().find("Export stopped"), std::string::npos);
    // The computer is active from its C to the Q that leaves it (the first
    // Q of the sector lines leaves only the interrogation mode).
    bool computer = false;
    for (size_t i = 0; i <= silent; ++i) {
      if (game[i].keys == "C") computer = true;
      if (game[i].reply.find("<Computer deactivated>") != std::string::npos) computer = false;
    }
    EXPECT_EQ(ComputerOn, computer ? 1 : 0);
    console.ClearOutput();
    while (console.keys_left()) console.ReadKey();
  }
}

TEST_F(ExportFilesTest, NoToTheInterrogationWarningMakesNoFiles) {
  console.PushKeys("n");
  OfflineFiles(0);
  EXPECT_EQ(line->sent(), "");
  EXPECT_TRUE(Made().empty());
}

TEST_F(ExportFilesTest, ComputerPromptIsLeftFirstAndBothPathsEmptyAreSaidAndDoNothingMore) {
  ComputerOn = 1;
  TWAssistPath[0] = TWViewPath[0] = '\0';
  line->When("Q", "Q\r\n<Computer deactivated>" + kPrompt);
  OfflineFiles(0);
  EXPECT_EQ(line->sent(), "Q");
  EXPECT_EQ(ComputerOn, 0);
  // The player is told why nothing was made.
  EXPECT_NE(console.output().find("No export files: TWAssistPath and TWViewPath are empty "
                                  "(qvnsetup sets them)."),
            std::string::npos)
      << console.output();
}

// A directory that does not exist, or is a file: said, and nothing written,
// there or anywhere else.
TEST_F(ExportFilesTest, ADirectoryThatCannotBeUsedIsSaidAndNothingIsWritten) {
  WriteFile("plainfile", "x");
  std::strcpy(TWAssistPath, "missing/");
  std::strcpy(TWViewPath, "plainfile");
  const std::vector<std::string> before = DirectoryNames();
  OfflineFiles(2);
  EXPECT_EQ(line->sent(), "");
  EXPECT_EQ(DirectoryNames(), before);
  EXPECT_TRUE(Made().empty());
  EXPECT_NE(console.output().find("No TWASSIST files are made: missing/ cannot be written (No "
                                  "such file or directory)."),
            std::string::npos)
      << console.output();
  EXPECT_NE(console.output().find("No TWVIEW files are made: plainfile cannot be written (Not a "
                                  "directory)."),
            std::string::npos);
}

TEST(ExportFileNameTest, TheDataFilesNameInTheDirectoryWithTheKindsExtension) {
  struct Case {
    const char *path_name, *dir, *ext, *expected;
  } cases[] = {
      {"./MYBBS.QVN", "view/", ".SCT", "view/MYBBS.SCT"},
      {"./MYBBS.QVN", "view", ".PRT", "view/MYBBS.PRT"},
      {"./MYBBS", "/tmp/x.y/", ".TXT", "/tmp/x.y/MYBBS.TXT"},  // a dot in the directory stays
      {"./A.B.QVN", "./out/", ".FTR", "./out/A.FTR"}};
  for (const Case& c : cases) {
    std::strcpy(PathName, c.path_name);
    EXPECT_EQ(ExportFileName(c.dir, c.ext), c.expected) << c.path_name << " in " << c.dir;
  }
  PathName[0] = '\0';
}

}  // namespace
}  // namespace qvtest
