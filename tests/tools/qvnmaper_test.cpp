// The universe mapper as the program starts it: the real binary in a scratch
// directory, keys on its standard input, the text-screen map on its output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "support/fixture.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
using namespace qv;

// Mapper() uses this path after a cd into the scratch directory, so a relative QV_BINARY_DIR would
// be looked up from there.
const std::string kMapper = std::string(QV_BINARY_DIR) + "/qvnmaper";

// What one run left behind. The status stays -1 unless the shell that ran the mapper exited
// normally.
struct MapperRun {
  int status = -1;
  std::string out, err;
};

// Builds GAME1.QVN through the database globals of the test process, then runs the mapper as a
// separate process that sees only the files. The test stays in the scratch directory because
// PathName is relative.
class QvnmaperTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    dir = MakeScratchDir("qv-mapper");
    ASSERT_FALSE(dir.empty());
    // Remembered before the directory changes, so that TearDown can go back.
    home = fs::current_path();
    fs::current_path(dir);
    WriteTestConfig(dir, {"GAME1.QVN"});
    // Ten sectors: 1 warps to 2 and 3, 2 to 4; MapRoot 2; mapper state set.
    std::snprintf(PathName, sizeof PathName, "./GAME1.QVN");
    MakeDatabase(10);
    Sectora[1].WarpTo[0] = 2;
    Sectora[1].WarpTo[1] = 3;
    Sectora[2].WarpTo[0] = 1;
    Sectora[2].WarpTo[1] = 4;
    Sectora[3].WarpTo[0] = 1;
    Sectora[4].WarpTo[0] = 2;
    // A root argument of 0 must come out as this sector. The mapper state below is nonzero, so a
    // run that reset and saved it would change the file's bytes.
    MapRoot = 2;
    MapSector = 7;
    MapPass = 3;
    MapFurthest = 9;
    MapDistance = 4;
    DatabaseError error;
    ASSERT_TRUE(SaveDataFile(&error)) << error.message;
  }
  void TearDown() override {
    // Leaves the scratch directory before it is deleted, since it is the working directory of this
    // process.
    fs::current_path(home);
    fs::remove_all(dir);
    SessionTest::TearDown();
  }
  // qvnmaper with args in the scratch directory, keys on its input.
  MapperRun Mapper(const std::string& args, const std::string& keys = "\r") {
    // The temporary stream closes at the end of the statement, so the keys are on disk before the
    // shell opens them.
    std::ofstream(dir / "keys", std::ios::binary) << keys;
    // args stands unquoted so that the shell splits it into words: "quorvane 1 3 1" becomes four
    // arguments.
    const std::string cmd =
        "cd '" + dir.string() + "' && '" + kMapper + "' " + args + " <keys >out.txt 2>err.txt";
    MapperRun run;
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadWholeFile(dir / "out.txt");
    run.err = ReadWholeFile(dir / "err.txt");
    // The helper files go away again, so Files() before and after a run differs only by what the
    // mapper did.
    fs::remove(dir / "keys");
    fs::remove(dir / "out.txt");
    fs::remove(dir / "err.txt");
    return run;
  }
  // Every file of the directory and its bytes.
  std::set<std::pair<std::string, std::string>> Files() {
    // A set, because directory_iterator gives no fixed order.
    std::set<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(dir))
      files.insert({e.path().filename().string(),
                    e.is_regular_file() ? ReadWholeFile(e.path()) : "(not a file)"});
    return files;
  }

  fs::path dir, home;
};

// The map of the root sector (or of MapRoot for 0), and nothing written:
// the data file with its mapper state, the configuration, no other file.
TEST_F(QvnmaperTest, ShowsTheMapFromTheRootAndWritesNothing) {
  // The root is the third word: 3 is taken as it is, 0 falls back to MapRoot, which is 2, and the
  // last case leaves out the optional trailing 1.
  struct Case {
    const char* args;
    int shown;
  } cases[] = {{"quorvane 1 3 1", 3}, {"quorvane 1 0 1", 2}, {"quorvane 1 4", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto before = Files();
    const MapperRun run = Mapper(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The program prints this line after GraphStart returns, with the sector it settled on, not
    // the argument.
    EXPECT_NE(run.out.find("the universe map of sector " + std::to_string(c.shown) + " is closed"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Files(), before) << "the directory is unchanged byte for byte";
  }
}

// What cannot be shown is said on the error output; nothing is written.
TEST_F(QvnmaperTest, AMissingOrDamagedFileOrABadArgumentIsSaid) {
  // The sound file, kept so that each case can start from it.
  const std::string data = ReadWholeFile(dir / "GAME1.QVN");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* args;
    const char* said;
  } cases[] = {
      {"no configuration", [&] { fs::remove(dir / "QUORVANE.CFG"); }, "quorvane 1 1 1",
       "there is no QUORVANE.CFG here"},
      {"entry not in use", [] {}, "quorvane 2 1 1", "data file 2 is not in QUORVANE.CFG"},
      {"no data file", [&] { fs::remove(dir / "GAME1.QVN"); }, "quorvane 1 1 1",
       "./GAME1.QVN: there is no such data file"},
      {"cut short",
       [&] {
         // Half of the bytes: the file can be read, but it must fail to parse.
         std::ofstream(dir / "GAME1.QVN", std::ios::binary) << data.substr(0, data.size() / 2);
       },
       "quorvane 1 1 1", "./GAME1.QVN: the data file is damaged"},
      {"not a data file", [&] { std::ofstream(dir / "GAME1.QVN") << "hello\n"; }, "quorvane 1 1 1",
       "./GAME1.QVN: the data file is damaged"},
      {"a directory",
       [&] {
         // A directory under the data file's name exists but cannot be read as a file. Only the
         // path prefix is expected, which leaves the wording of the problem open.
         fs::remove(dir / "GAME1.QVN");
         fs::create_directory(dir / "GAME1.QVN");
       },
       "quorvane 1 1 1", "./GAME1.QVN: "},
      {"root outside", [] {}, "quorvane 1 11 1", "sector 11 is not in this universe of 10 sectors"},
      {"file number", [] {}, "quorvane 31 1 1", "not a data file number (1 to 30): 31"},
      {"sector word", [] {}, "quorvane 1 x 1", "not a sector number: x"},
      {"too few", [] {}, "quorvane 1", "usage: qvnmaper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all also clears the directory that an earlier case put here; a file could not be
    // opened for writing over it.
    fs::remove_all(dir / "GAME1.QVN");
    std::ofstream(dir / "GAME1.QVN", std::ios::binary) << data;
    WriteTestConfig(dir, {"GAME1.QVN"});
    c.arrange();
    // Taken after arrange, so the damage done on purpose is not counted as a change by the mapper.
    const auto before = Files();
    const MapperRun run = Mapper(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string("qvnmaper: ") + c.said), std::string::npos) << run.err;
    // These failures end the program before it makes a console, so no part of a map may appear.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before);
  }
}

}  // namespace
}  // namespace qvtest
