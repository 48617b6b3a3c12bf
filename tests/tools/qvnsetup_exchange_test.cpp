// qvnsetup's exchange options, the real binary in a scratch directory: the
// JSON round trip, refusals that leave the data file as it was, a data file
// that a running Quorvane holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "database/zerodata.h"
#include "support/fixture.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch directory with A.QVN in it. The file is made through the qv
// globals, which are then reset, so the tests work on what the program reads and writes on disk.
class QvnsetupExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("qv-setup-exchange");
    ASSERT_FALSE(dir_.empty());
    // A 1000-sector data file that knows sectors 1 and 2.
    const fs::path here = fs::current_path();
    // PathName below is relative, so the save needs the scratch directory as working directory.
    // The old one is restored before any test body runs.
    fs::current_path(dir_);
    ResetAllState();
    qv::DatabaseError error;
    ASSERT_TRUE(qv::MakeEmptyDatabase(1000, &error)) << error.message;
    // Four bytes: the three characters and the terminating NUL.
    std::memcpy(qv::Sectors[1].PortType, "000", 4);
    qv::Sectors[1].Switch = qv::ExploredSw;
    qv::Sectora[1].WarpTo[0] = 2;
    std::memcpy(qv::Sectors[2].PortType, "SBB", 4);
    qv::Sectors[2].Switch = qv::ExploredSw;
    qv::Sectora[2].WarpTo[0] = 1;
    std::strcpy(qv::PathName, "./A.QVN");
    qv::SaveCfgOtherOn = 3;
    ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
    fs::current_path(here);
    ResetAllState();
  }
  void TearDown() override {
    // Releases a lock that a test still holds when it ends early, so it cannot reach the next test
    // in this process.
    qv::UnlockDataFile();
    fs::remove_all(dir_);
  }

  // Runs qvnsetup with each argument in single quotes, so an argument must not hold a single quote
  // itself. Input is /dev/null: a program that asks for keys meets the end of input and does not
  // wait. out_ and err_ hold the output of the latest run only.
  int Run(const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir_.string() + "' && '" + std::string(QV_BINARY_DIR) + "/qvnsetup'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " </dev/null >stdout 2>stderr";
    const int status = std::system(cmd.c_str());
    out_ = ReadWholeFile(dir_ / "stdout");
    err_ = ReadWholeFile(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File(const char* name) { return ReadWholeFile(dir_ / name); }
  void Write(const char* name, const std::string& text) {
    // Binary mode keeps the CR LF line ends of the listings as the test spells them.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  fs::path dir_;
  std::string out_, err_;
};

// Goes A.QVN, a.json, B.QVN, b.json. Equal data files show that the import restores what the
// export wrote, and equal JSON that a second export adds no difference.
TEST_F(QvnsetupExchangeTest, JsonRoundTripThroughTheProgram) {
  ASSERT_EQ(Run({"--export-json", "A.QVN", "a.json"}), 0) << err_;
  ASSERT_EQ(Run({"--import-json", "a.json", "B.QVN"}), 0) << err_;
  EXPECT_TRUE(File("A.QVN") == File("B.QVN"));
  ASSERT_EQ(Run({"--export-json", "B.QVN", "b.json"}), 0) << err_;
  EXPECT_EQ(File("a.json"), File("b.json"));
  // Ties the JSON to the sector set up in SetUp; two exports that both lost it would still be
  // equal.
  EXPECT_NE(File("a.json").find("{\"sector\": 2, \"port\": \"SBB\""), std::string::npos);
}

// A data file of the largest universe out and in again, and its listings
// merged into another one of its size.
TEST_F(QvnsetupExchangeTest, LargestUniverseThroughTheProgram) {
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  ResetAllState();
  qv::DatabaseError error;
  ASSERT_TRUE(qv::MakeEmptyDatabase(20000, &error)) << error.message;
  qv::SaveCfgOtherOn = 3;
  std::strcpy(qv::PathName, "./C.QVN");
  // C.QVN is saved before sector 19999 is filled in and L.QVN after it, so that sector is the
  // difference between them.
  ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
  std::memcpy(qv::Sectors[19999].PortType, "BBS", 4);
  qv::Sectors[19999].Switch = qv::ExploredSw;
  qv::Sectora[19999].WarpTo[0] = 20000;
  qv::Sectora[19999].WarpTo[1] = 5001;
  std::strcpy(qv::PathName, "./L.QVN");
  ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
  fs::current_path(here);
  ResetAllState();
  ASSERT_EQ(Run({"--export-json", "L.QVN", "l.json"}), 0) << err_;
  ASSERT_EQ(Run({"--import-json", "l.json", "M.QVN"}), 0) << err_;
  EXPECT_TRUE(File("L.QVN") == File("M.QVN"));
  ASSERT_EQ(Run({"--export-listing", "L.QVN", "l.txt"}), 0) << err_;
  // Numbers of five digits must stay apart: after the sector each warp takes six columns, so 5001
  // has two spaces before it. The warps come in slot order, not sorted.
  EXPECT_NE(File("l.txt").find("19999 20000  5001\r\n"), std::string::npos);
  ASSERT_EQ(Run({"--import-listing", "l.txt", "C.QVN"}), 0) << err_;
  // Sector 19999 is the one sector with warps, so the count is 1 although the universe has 20000.
  EXPECT_EQ(out_, "1 sector(s) merged into C.QVN.\n");
}

TEST_F(QvnsetupExchangeTest, RefusalsSayWhyAndLeaveTheDataFile) {
  const std::string before = File("A.QVN");
  Write("bad.txt", "   3    4\r\n   5 1200\r\n   6    7\r\n9999    1\r\n");
  Write("bad.json", "{\"format\": \"quorvane-database\",\n \"version\": 2}");
  // Status 1 stands for files that are missing or refused, 2 for a command line that is wrong in
  // itself, such as one file named in two spellings.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<const char*> said;
  } cases[] = {
      {{"--import-listing", "bad.txt", "A.QVN"},
       1,
       {"2 line(s) refused; nothing was imported.", "line 2: a warp outside 1 to 1000",
        "line 4: sector 9999 is outside 1 to 1000"}},
      {{"--import-json", "bad.json", "A.QVN"},
       1,
       {"line 2: version: 2 is outside 1 to 1", "Nothing was written."}},
      {{"--import-json", "none.json", "A.QVN"}, 1, {"Unable to read none.json"}},
      {{"--import-listing", "bad.txt", "NONE.QVN"}, 1, {"There is no data file NONE.QVN."}},
      {{"--export-json", "NONE.QVN", "x.json"}, 1, {"There is no data file NONE.QVN."}},
      {{"--export-listing", "A.QVN"}, 2, {"--export-listing wants two file names"}},
      {{"--export-json", "A.QVN", "./A.QVN"},
       2,
       {"A.QVN and ./A.QVN are the same file; nothing was written."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << err_;
    for (const char* s : c.said) EXPECT_NE(err_.find(s), std::string::npos) << err_;
    EXPECT_TRUE(File("A.QVN") == before) << c.args[0];
  }
  // The export from a missing data file must not leave an empty output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.json"));
}

TEST_F(QvnsetupExchangeTest, ADataFileInUseIsNotReplaced) {
  // Both inputs are made ready before the lock is taken, so a refusal below comes from the lock
  // and not from them.
  ASSERT_EQ(Run({"--export-json", "A.QVN", "a.json"}), 0) << err_;
  Write("a.txt", "   5    6\r\n");
  pid_t holder = 0;
  std::string problem;
  // The test process itself is the holder, which is why the message must name getpid(). qvnsetup
  // runs as another process and finds the lock taken.
  ASSERT_EQ(qv::LockDataFile((dir_ / "A.QVN").string(), &holder, &problem), qv::LockResult::kLocked)
      << problem;
  const std::string before = File("A.QVN");
  for (const char* opt : {"--import-json", "--import-listing"}) {
    // Comparing with a std::string compares the text; two const char* would be compared as
    // pointers.
    EXPECT_EQ(Run({opt, opt == std::string("--import-json") ? "a.json" : "a.txt", "A.QVN"}), 1);
    EXPECT_NE(err_.find("A.QVN is in use by process " + std::to_string(getpid()) +
                        "; nothing was written."),
              std::string::npos)
        << err_;
    EXPECT_TRUE(File("A.QVN") == before);
  }
  qv::UnlockDataFile();
  // The same import succeeds once the lock is gone, which proves that the listing was good.
  EXPECT_EQ(Run({"--import-listing", "a.txt", "A.QVN"}), 0) << err_;
  EXPECT_EQ(out_, "1 sector(s) merged into A.QVN.\n");
}

}  // namespace
}  // namespace qvtest
