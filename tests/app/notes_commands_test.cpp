// /b and /c through the command line: the notes edited, saved by their
// files and read back; files whose notes are cut short or hold control
// characters.
#include "app/notes_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/files_fixture.h"
#include "database/sectors.h"

namespace qvtest {
namespace {

using namespace qv;

class NotesCommandsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDatabase();
    std::strcpy(PathName, "./GAME1.QVN");
    std::strcpy(FileNames[0], "GAME1.QVN");
  }
  // A slash command and the keys typed in the editor; ESC ends it.
  void Type(const std::string& keys) {
    console.PushKeys("/" + keys + "\x1b");
    RunUntilIdle();
    ASSERT_EQ(console.keys_left(), 0u);
  }
  std::string NoteText(const char* line) { return std::string(line, 80); }
};

std::string Padded(const std::string& s) {
  return s + std::string(80 - s.size(), ' ');
}

TEST_F(NotesCommandsTest, EditedNotesAreSavedAndReadBackByTheirFiles) {
  Type("bDatabase line");
  Type("cConfig line");
  ResetAllState();
  DatabaseError error;
  std::strcpy(PathName, "./GAME1.QVN");
  ASSERT_EQ(LoadDataFile(&error), ReadResult::kOk) << error.message;
  EXPECT_EQ(NoteText(NoteLine(0)), Padded("Database line"));
  EXPECT_EQ(NoteText(NoteLine(1)), Padded(""));
  ASSERT_EQ(LoadConfigFile(&error), ReadResult::kOk) << error.message;
  EXPECT_EQ(NoteText(ConfigNotes[0]), Padded("Config line"));
  EXPECT_STREQ(FileNames[0], "GAME1.QVN");
}

TEST_F(NotesCommandsTest, AReadOnlyRunWritesNeitherFile) {
  ReadOnlyOn = 1;
  Type("bnot saved");
  Type("cnot saved");
  EXPECT_FALSE(std::filesystem::exists("GAME1.QVN"));
  EXPECT_FALSE(std::filesystem::exists(kConfigFileName));
  EXPECT_NE(console.output().find("the configuration notes are not saved"), std::string::npos);
  EXPECT_EQ(NoteText(ConfigNotes[0]), Padded("not saved")) << "kept for the run";
}

// Notes are any bytes: what the editor does not touch is saved as it was.
TEST_F(NotesCommandsTest, ControlCharactersInTheNotesSurviveAnEdit) {
  const std::string odd = std::string("\x1b[2J\r\n\x07 tab\there ") + std::string(1, '\x7f');
  std::memset(ConfigNotes, ' ', sizeof ConfigNotes);
  for (auto& line : ConfigNotes) line[80] = '\0';
  std::memcpy(ConfigNotes[3], odd.data(), odd.size());
  DatabaseError error;
  ASSERT_TRUE(SaveConfigFile(&error)) << error.message;
  Type("cx");
  ASSERT_EQ(LoadConfigFile(&error), ReadResult::kOk) << error.message;
  EXPECT_EQ(NoteText(ConfigNotes[0]), Padded("x"));
  EXPECT_EQ(NoteText(ConfigNotes[3]), Padded(odd));
}

// A file cut short in its notes is refused with a clear message and left
// whole; the notes in memory are not touched.
TEST_F(NotesCommandsTest, FilesCutShortInTheirNotesAreRefusedAndLeftWhole) {
  std::memcpy(NoteLine(0), "kept", 4);
  DatabaseError error;
  ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  std::memcpy(ConfigNotes[0], "kept", 4);
  ASSERT_TRUE(SaveConfigFile(&error)) << error.message;
  const std::string data = ReadFile("GAME1.QVN"), config = ReadFile(kConfigFileName);
  const std::string short_data = data.substr(0, data.size() - 100);
  const std::string short_config = config.substr(0, config.size() - 100);
  WriteFile("GAME1.QVN", short_data);
  WriteFile(kConfigFileName, short_config);
  std::memcpy(NoteLine(0), "live", 4);
  std::memcpy(ConfigNotes[0], "live", 4);

  EXPECT_EQ(LoadDataFile(&error), ReadResult::kError);
  EXPECT_NE(error.message.find("notes"), std::string::npos) << error.message;
  EXPECT_EQ(LoadConfigFile(&error), ReadResult::kError);
  EXPECT_NE(error.message.find("notes"), std::string::npos) << error.message;
  EXPECT_EQ(std::string(ConfigNotes[0], 4), "live");
  EXPECT_EQ(ReadFile("GAME1.QVN"), short_data);
  EXPECT_EQ(ReadFile(kConfigFileName), short_config);
}

}  // namespace
}  // namespace qvtest
