// The real program on a terminal against files that are damaged, of the
// wrong kind, too large for the file-size limit, or switched under it, and
// killed while it saves. The line is a silent peer: what is tested is the
// files.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "e2e/trade/program_run.h"
#include "session/game_state.h"
#include "support/fixture.h"
#include "support/scratch_dir.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kWait = 10000;

class DamagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeScratchDir("qv-damaged");
    ASSERT_FALSE(dir.empty());
    WriteTestConfig(dir, {"GAME1.QVN", "GAME2.QVN"});
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
  }

  // Saves a data file of `sectors` with the player in `current`; `fill`
  // changes the database first.
  void MakeDataFile(const std::string& name, int16_t sectors, int16_t current,
                    const std::function<void()>& fill = {}) {
    WithDatabase(name, [&] {
      qv::NumSectors = sectors;
      ASSERT_TRUE(qv::AllocateArrays());
      qv::InitDatabaseRecords();
      qv::CurrSector = current;
      if (fill) fill();
      qv::DatabaseError error;
      ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
    });
  }
  // Runs body in the scratch directory with PathName naming name.
  void WithDatabase(const std::string& name, const std::function<void()>& body) {
    fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./%s", name.c_str());
    body();
    ResetAllState();
    fs::current_path(here);
  }
  bool Loads(const std::string& name) {
    bool ok = false;
    WithDatabase(name, [&] {
      qv::DatabaseError error;
      ok = qv::LoadDataFile(&error) == qv::ReadResult::kOk;
    });
    return ok;
  }
  // quorvane with these arguments after a shell prefix ("ulimit -f 20; ").
  std::vector<std::string> Command(const std::string& args, const std::string& prefix = "") {
    return {"/bin/sh", "-c",
            prefix + "exec '" + std::string(QV_BINARY_DIR) + "/quorvane' " + args +
                " --line 'exec:sleep 60'"};
  }
  // Names in the directory that begin with prefix.
  std::vector<std::string> NamesFrom(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    return names;
  }

  fs::path dir;
};

// Every damaged file is said, left as it is, and the program ends with status
// 1 after a key, with the terminal given back; none is loaded.
TEST_F(DamagedFilesTest, DamagedDataFilesAreSaidAndLeftAsTheyAre) {
  MakeDataFile("GAME1.QVN", 1000, 7);
  const std::string good = ReadWholeFile(dir / "GAME1.QVN");
  auto header = [&](const char* from, const char* to) {
    std::string b = good;
    return b.replace(b.find(from), std::strlen(from), to);
  };
  struct Case {
    const char* what;
    std::string bytes;
    size_t garbage;  // zero bytes appended, as a sparse file
    const char* says;
  } cases[] = {
      {"current sector 32767", header("QVN 31 7 ", "QVN 31 32767 "), 0,
       "the current sector is 32767, outside 0 to 1000"},
      {"current sector -1", header("QVN 31 7 ", "QVN 31 -1 "), 0, "the current sector is -1"},
      {"current sector 1001", header("QVN 31 7 ", "QVN 31 1001 "), 0, "the current sector is 1001"},
      {"100 MB of garbage after the file", good, size_t{100} << 20,
       "the file goes on after the database notes"},
      {"a header of 999 sectors", header(" 1000 ", " 999 "), 0,
       "the file goes on after the database notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "GAME1.QVN", std::ios::binary) << c.bytes;
    if (c.garbage) fs::resize_file(dir / "GAME1.QVN", c.bytes.size() + c.garbage);
    const uintmax_t size = fs::file_size(dir / "GAME1.QVN");
    {
      ProgramPipe run(dir.string(), Command("1"), true);
      EXPECT_TRUE(run.Expect("Data file ./GAME1.QVN is damaged: " + std::string(c.says), kWait))
          << run.output();
      EXPECT_TRUE(run.Expect("Press any key to exit.", kWait));
      run.Send("k");
      EXPECT_EQ(1, run.Wait(kWait)) << run.output();
    }
    EXPECT_EQ(size, fs::file_size(dir / "GAME1.QVN"));
    if (!c.garbage) {
      EXPECT_EQ(c.bytes, ReadWholeFile(dir / "GAME1.QVN"));
    }
  }
}

// /Z from a 5000-sector universe with the player in sector 4000 to a
// 1000-sector one: /w, /n and the save work on the new universe's sector.
TEST_F(DamagedFilesTest, SwitchToASmallerUniverseLeavesTheOldSectorBehind) {
  MakeDataFile("GAME2.QVN", 5000, 4000);
  MakeDataFile("GAME1.QVN", 1000, 17, [] {
    qv::ACmdSent = 1;  // played before: no announcement question after /Z
    qv::Sectora[17].WarpTo[0] = 18;
    qv::Sectora[18].WarpTo[0] = 17;
  });
  {
    ProgramPipe run(dir.string(), Command("2 N"), true);
    run.Settle(300, kWait);
    run.Send("/w");
    EXPECT_TRUE(run.Expect("Info for:  4000", kWait)) << run.output();
    run.Send("/Z");
    ASSERT_TRUE(run.Expect("Enter number (1-30)", kWait)) << run.output();
    run.Send("1\r");
    run.Settle(300, kWait);
    run.Send("/w");
    EXPECT_TRUE(run.Expect("Info for:", kWait));
    run.Settle(300, kWait);
    std::smatch m;
    const std::string after = run.output().substr(run.output().rfind("Info for:"));
    ASSERT_TRUE(std::regex_search(after, m, std::regex("Info for: +([0-9]+)"))) << after;
    EXPECT_EQ("17", m[1].str()) << "the new file's sector";
    run.Send("/n");
    EXPECT_TRUE(run.Expect("Enter up to 3 notation characters:", kWait)) << run.output();
    run.Send("abc\r");
    run.Settle(300, kWait);
    run.Send("/q");
    EXPECT_EQ(0, run.Wait(kWait)) << run.output();
  }
  WithDatabase("GAME1.QVN", [] {
    qv::DatabaseError error;
    ASSERT_EQ(qv::ReadResult::kOk, qv::LoadDataFile(&error)) << error.message;
    EXPECT_STREQ("abc", qv::Sectors[17].Notation);
    EXPECT_EQ(17, qv::FinishSector);
  });
}

// A save beyond the file-size limit says that it failed, leaves the old file
// whole and no temporary file, and the program ends with status 1.
TEST_F(DamagedFilesTest, SaveBeyondTheFileSizeLimitIsSaid) {
  MakeDataFile("GAME1.QVN", 1000, 7);
  const std::string old_file = ReadWholeFile(dir / "GAME1.QVN");
  ASSERT_GT(old_file.size(), 20u * 512);
  {
    ProgramPipe run(dir.string(), Command("1 N", "ulimit -f 20; "), true);
    run.Settle(300, kWait);
    run.Send("/q");
    EXPECT_TRUE(run.Expect("Unable to save ./GAME1.QVN: File too large", kWait)) << run.output();
    EXPECT_TRUE(run.Expect("Press any key to exit.", kWait));
    run.Send("k");
    EXPECT_EQ(1, run.Wait(kWait)) << "not ended by SIGXFSZ\n" << run.output();
  }
  EXPECT_EQ(old_file, ReadWholeFile(dir / "GAME1.QVN"));
  EXPECT_EQ(std::vector<std::string>{"GAME1.QVN"}, NamesFrom("GAME1.QVN"));
}

// A FIFO in place of a file is refused at once with a message.
TEST_F(DamagedFilesTest, FifoInPlaceOfAFileIsRefused) {
  MakeDataFile("GAME1.QVN", 1000, 7);
  const std::string config = ReadWholeFile(dir / "QUORVANE.CFG");
  struct Case {
    const char* fifo;
    const char* says;
  } cases[] = {
      {"GAME1.QVN", "Unable to read data file ./GAME1.QVN: not a regular file."},
      {"QUORVANE.CFG", "QUORVANE.CFG: not a regular file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    fs::rename(dir / c.fifo, dir / "kept");
    ASSERT_EQ(0, mkfifo((dir / c.fifo).c_str(), 0600));
    {
      ProgramPipe run(dir.string(), Command("1"), true);
      EXPECT_TRUE(run.Expect(c.says, kWait)) << run.output();
      EXPECT_TRUE(run.Expect("Press any key to exit.", kWait));
      run.Send("k");
      EXPECT_EQ(1, run.Wait(kWait)) << run.output();
    }
    fs::remove(dir / c.fifo);
    fs::rename(dir / "kept", dir / c.fifo);
  }
  EXPECT_EQ(config, ReadWholeFile(dir / "QUORVANE.CFG"));
}

// A data file that is a symbolic link is saved through it: the link stays.
TEST_F(DamagedFilesTest, LinkedDataFileIsSavedThroughTheLink) {
  fs::create_directory(dir / "saves");
  MakeDataFile("saves/G.QVN", 1000, 7);
  fs::create_symlink("saves/G.QVN", dir / "GAME1.QVN");
  {
    ProgramPipe run(dir.string(), Command("1 N"), true);
    run.Settle(300, kWait);
    run.Send("/q");
    EXPECT_EQ(0, run.Wait(kWait)) << run.output();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "GAME1.QVN"));
  EXPECT_EQ("saves/G.QVN", fs::read_symlink(dir / "GAME1.QVN").string());
  EXPECT_EQ(std::vector<std::string>{"GAME1.QVN"}, NamesFrom("GAME1.QVN"));
  EXPECT_EQ(std::vector<std::string>{"G.QVN"}, [&] {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir / "saves"))
      n.push_back(e.path().filename().string());
    return n;
  }()) << "no temporary file left beside the target";
  WithDatabase("saves/G.QVN", [] {
    qv::DatabaseError error;
    ASSERT_EQ(qv::ReadResult::kOk, qv::LoadDataFile(&error)) << error.message;
    EXPECT_EQ(1, qv::Sessions) << "the run's end was saved into the target";
  });
}

// Kills at the moment a save creates its temporary file. A killed save leaves
// the old file whole; its temporary file is gone after the next start, so
// they never pile up. QV_KILL_LOOP=N runs N kills (5 by default).
TEST_F(DamagedFilesTest, SavesKilledPartWayLeaveNothingThatLasts) {
  // The largest file: 5000 sectors at the highest saving level.
  MakeDataFile("GAME1.QVN", 5000, 7, [] { qv::SaveCfgOtherOn = 3; });
  qv::ConfigValues v;
  v.InstructionsOn = 0;
  v.SaveCfgOtherOn = 3;
  v.FileNames[0] = "GAME1.QVN";
  std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
  std::ofstream(dir / "keys", std::ios::binary) << "/q";
  const char* env = std::getenv("QV_KILL_LOOP");
  const int runs = env ? std::max(1, std::atoi(env)) : 5;
  const std::string cmd = "cd '" + dir.string() + "' && exec '" + QV_BINARY_DIR +
                          "/quorvane' 1 N --line 'exec:sleep 60' <keys >/dev/null 2>&1";
  int killed_in_save = 0;
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE(i);
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    bool sent = false;
    for (int waited = 0; !sent && waited < kWait; waited += 10) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      alignas(inotify_event) char buf[4096];
      ssize_t n = read(watch, buf, sizeof buf);
      for (char* at = buf; n > 0 && at < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->len > 0 && std::strncmp(e->name, "GAME1.QVN.", 10) == 0 && !sent) {
          kill(pid, SIGKILL);
          sent = true;
        }
        at += sizeof(inotify_event) + e->len;
      }
    }
    close(watch);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(sent) << "no save began";
    const size_t strays = NamesFrom("GAME1.QVN.").size();
    if (WIFSIGNALED(status) && strays > 0) ++killed_in_save;
    EXPECT_LE(strays, 1u) << "a stray of an earlier kill is still there";
    EXPECT_TRUE(Loads("GAME1.QVN")) << "the data file is whole";
  }
  std::cout << "[ kills ] " << killed_in_save << " of " << runs
            << " kills landed during the save\n";
  RecordProperty("kills_during_save", killed_in_save);

  // A run that ends normally leaves nothing behind.
  ProgramPipe run(dir.string(), Command("1 N"), true);
  run.Settle(300, kWait);
  run.Send("/q");
  EXPECT_EQ(0, run.Wait(kWait)) << run.output();
  EXPECT_EQ(std::vector<std::string>{}, NamesFrom("GAME1.QVN."));
  EXPECT_EQ(std::vector<std::string>{}, NamesFrom("QUORVANE.CFG."));
}

}  // namespace
}  // namespace qvtest
