// The setup program as a player and a script run it: the real binary in a
// scratch directory, keys from a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/line_addresses.h"
#include "database/listen_setting.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// The whole file as bytes. A missing file gives an empty string, just like an empty one, so tests
// that care about the difference ask fs::exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes one shell word of any text. A single quote closes the quoted part, stands escaped and
// opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Each test has its own directory, empty at first. What one Run passes on to the next is only what
// lies in the files there.
class QvnsetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/qv_setup_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    // A member and not a constant, because the tests of the calling program point it at a copy.
    binary_ = fs::path(QV_BINARY_DIR) / "qvnsetup";
    ASSERT_TRUE(fs::exists(binary_)) << binary_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs qvnsetup with args and keys as standard input; the exit status.
  int Run(const std::vector<std::string>& args, const std::string& keys = "") {
    // Written for each run, so keys from an earlier run cannot be read again. With no keys the
    // program meets the end of input at once.
    std::ofstream(dir_ / "keys", std::ios::binary) << keys;
    std::string cmd = "cd " + Quote(dir_) + " && " + Quote(binary_);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " <keys >stdout 2>stderr";
    int status = std::system(cmd.c_str());
    out_ = Slurp(dir_ / "stdout");
    err_ = Slurp(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads the configuration with the library's own parser. A file that does not parse counts as a
  // failure, but the test goes on with whatever values c holds then.
  qv::ConfigValues Config() {
    std::string bytes = Slurp(dir_ / qv::kConfigFileName);
    std::vector<uint8_t> v(bytes.begin(), bytes.end());
    qv::ConfigValues c;
    std::string problem;
    EXPECT_TRUE(qv::ParseConfig(v, &c, &problem)) << problem;
    return c;
  }
  // The addresses are keyed by data file name, not by entry number.
  qv::LineAddressMap Lines() { return qv::ParseLineAddresses(Slurp(dir_ / qv::kLineFileName)); }

  fs::path dir_, binary_;
  std::string out_, err_;
};

TEST_F(QvnsetupTest, ScriptWritesTheConfigurationAndLineAddresses) {
  // A line can be given by file name or by entry number: 2 is GAME2.QVN, the second --add. Both
  // must end up under the file name. The yes for AnsiOn is stored as 1.
  ASSERT_EQ(
      0, Run({"--script", "--add", "GAME1.QVN", "--add", "GAME2.QVN", "--baud", "GAME2.QVN=9600",
              "--line", "GAME1.QVN=exec:./bbs.sh --fast", "--line", "2=telnet://bbs.example:23",
              "--set", "CaptureOn=2", "--set", "AnsiOn=yes", "--set", "TWViewPath=/home/p/view"}))
      << err_;
  qv::ConfigValues c = Config();
  EXPECT_EQ("GAME1.QVN", c.FileNames[0]);
  EXPECT_EQ("GAME2.QVN", c.FileNames[1]);
  EXPECT_EQ(9600, c.BaudRates[1]);
  EXPECT_EQ(2, c.CaptureOn);
  EXPECT_EQ(1, c.AnsiOn);
  EXPECT_STREQ("/home/p/view", c.TWViewPath);
  EXPECT_EQ(15, c.Factor) << "untouched settings keep their start values";
  qv::LineAddressMap expected = {{"GAME1.QVN", "exec:./bbs.sh --fast"},
                                 {"GAME2.QVN", "telnet://bbs.example:23"}};
  EXPECT_EQ(expected, Lines());

  // A later run changes only what it names; removing drops the address too.
  ASSERT_EQ(0, Run({"--script", "--remove", "GAME1.QVN", "--set", "Factor=22", "--show"}));
  c = Config();
  EXPECT_FALSE(qv::EntryInUse(c.FileNames[0].c_str()));
  EXPECT_EQ("GAME2.QVN", c.FileNames[1]);
  EXPECT_EQ(22, c.Factor);
  EXPECT_EQ(2, c.CaptureOn);
  EXPECT_EQ((qv::LineAddressMap{{"GAME2.QVN", "telnet://bbs.example:23"}}), Lines());
  EXPECT_NE(std::string::npos, out_.find(" 2 GAME2.QVN     9600 telnet://bbs.example:23"));
}

// Tells a first configuration, which starts with AnsiOn at 1, from a later run, where adding an
// entry must not bring that start value back.
TEST_F(QvnsetupTest, NewConfigurationHasColoursOn) {
  ASSERT_EQ(0, Run({"--script", "--add", "GAME1.QVN"}));
  EXPECT_EQ(Config().AnsiOn, 1);
  ASSERT_EQ(0, Run({"--script", "--set", "AnsiOn=0"}));
  ASSERT_EQ(0, Run({"--script", "--add", "GAME2.QVN"}));
  EXPECT_EQ(Config().AnsiOn, 0) << "an existing configuration keeps its choice";
}

TEST_F(QvnsetupTest, ScriptRefusesBadValuesAndChangesNothing) {
  ASSERT_EQ(0, Run({"--script", "--add", "GAME1.QVN"}));
  const std::string before = Slurp(dir_ / qv::kConfigFileName);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--script", "--add", "../UP.QVN"}, "working directory"},
      {{"--script", "--add", "MUCHTOOLONG.QVN"}, "longer than 12"},
      {{"--script", "--set", "Port=7"}, "Port must be from 0 to 3"},
      {{"--script", "--set", "Colour=1"}, "no setting called Colour"},
      {{"--script", "--set", "Factor=abc"}, "takes a number"},
      {{"--script", "--baud", "GAME1.QVN=99999"}, "baud rate"},
      {{"--script", "--line", "GAME1.QVN=ftp://x"}, "an address begins with"},
      {{"--script", "--line", "GAME1.QVN=tcp://bbs.example"}, "No port in line address"},
      {{"--script", "--line", "GAME9.QVN=tcp://h:1"}, "no data-file entry"},
      {{"--script", "--add"}, "needs a value"},
      {{"--script", "--listen", "0.0.0.0:2300"}, "needs a password"},
      {{"--script", "--listen", "127.0.0.1"}, "HOST:PORT"},
      {{"--script", "--listen", "127.0.0.1:23x"}, "HOST:PORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(2, Run(c.args));
    EXPECT_NE(std::string::npos, err_.find(c.says)) << err_;
    EXPECT_EQ(before, Slurp(dir_ / qv::kConfigFileName));
    // The last three cases would have written this file, so a refused address must not create it.
    EXPECT_FALSE(fs::exists(dir_ / qv::kListenFileName));
  }
}

// The session port's setting lives in its own file: QUORVANE.CFG stays as it
// was, byte for byte, and the password is never shown.
TEST_F(QvnsetupTest, ScriptKeepsTheSessionPortBesideTheConfiguration) {
  ASSERT_EQ(0, Run({"--script", "--add", "GAME1.QVN"}));
  const std::string before = Slurp(dir_ / qv::kConfigFileName);
  struct Case {
    std::vector<std::string> args;
    int status;
    qv::ListenSetting after;
  } cases[] = {
      {{"--listen", "127.0.0.1:2300"}, 0, {"127.0.0.1:2300", ""}},
      {{"--listen-password", "Pw9x", "--listen", "0.0.0.0:2300"}, 0, {"0.0.0.0:2300", "Pw9x"}},
      {{"--listen-password", ""}, 2, {"0.0.0.0:2300", "Pw9x"}},
      {{"--listen-password", "two words"}, 2, {"0.0.0.0:2300", "Pw9x"}},
      {{"--listen", ""}, 0, {"", "Pw9x"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--script"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args[1] + " " + args[2]);
    EXPECT_EQ(c.status, Run(args)) << err_;
    const qv::ListenSetting saved = qv::ParseListenSetting(Slurp(dir_ / qv::kListenFileName));
    EXPECT_EQ(c.after.address, saved.address);
    EXPECT_EQ(c.after.password, saved.password);
    EXPECT_EQ(before, Slurp(dir_ / qv::kConfigFileName));
    // The refused password must not be repeated in the error message.
    EXPECT_EQ(std::string::npos, err_.find("two words"));
  }
  // Pw9x is still stored from the cases above, so --show has a password to hide. The brackets keep
  // the colons of the IPv6 address apart from the port.
  ASSERT_EQ(0, Run({"--script", "--listen", "[::1]:2300", "--show"}));
  EXPECT_NE(std::string::npos, out_.find("listen             [::1]:2300 (password set)")) << out_;
  EXPECT_EQ(std::string::npos, out_.find("Pw9x"));
}

// The command line in an empty directory: what each form says, its exit
// status, and whether it writes the configuration.
TEST_F(QvnsetupTest, CommandLineForms) {
  const std::string version = std::string("qvnsetup ") + QV_VERSION + "\n";
  // --help and --version win over other options: the valid --add before --help writes nothing. A
  // missing value is found before --show prints, so standard output stays empty there.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // what standard output holds ("": nothing)
    const char* err;  // a part of standard error ("": nothing at all)
    bool writes;
  } cases[] = {
      {{"--help"}, 0, "Usage: qvnsetup", "", false},
      {{"-h"}, 0, "Usage: qvnsetup", "", false},
      {{"--version"}, 0, version, "", false},
      {{"--script", "--help"}, 0, "Usage: qvnsetup", "", false},
      {{"--script", "--add", "GAME1.QVN", "--help"}, 0, "Usage: qvnsetup", "", false},
      {{"--script", "--version"}, 0, version, "", false},
      {{"--script"}, 2, "", "wants at least one option; nothing was written", false},
      {{"--script", "--show"}, 0, "AnsiOn", "no QUORVANE.CFG yet", false},
      {{"--script", "--frob"}, 2, "", "unknown option --frob", false},
      {{"--script", "--show", "--add"}, 2, "", "--add needs a value", false},
      {{"--frob"}, 2, "", "unknown arguments", false},
      {{"--script", "--add", "GAME1.QVN"}, 0, "", "", true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    // Every case starts without a configuration, whatever the case before it wrote.
    fs::remove(dir_ / qv::kConfigFileName);
    EXPECT_EQ(c.status, Run(c.args));
    // An empty string is found in any text, so the empty expectation needs a comparison of its
    // own.
    if (c.out.empty())
      EXPECT_EQ("", out_);
    else
      EXPECT_EQ(0u, out_.find(c.out)) << out_;
    // Same rule for standard error, which is otherwise searched at any position because the
    // message may have text around it.
    if (*c.err == '\0')
      EXPECT_EQ("", err_);
    else
      EXPECT_NE(std::string::npos, err_.find(c.err)) << err_;
    EXPECT_EQ(c.writes, fs::exists(dir_ / qv::kConfigFileName));
  }
}

// A file that does not parse gives status 1, not the 2 of a bad command line, and even a valid
// --add must not replace it with a new one.
TEST_F(QvnsetupTest, DamagedConfigurationIsNotOverwritten) {
  std::ofstream(dir_ / qv::kConfigFileName, std::ios::binary) << "15 1 garbage";
  EXPECT_EQ(1, Run({"--script", "--add", "GAME1.QVN"}));
  EXPECT_NE(std::string::npos, err_.find("QUORVANE.CFG is damaged"));
  EXPECT_EQ("15 1 garbage", Slurp(dir_ / qv::kConfigFileName));
}

// The setup program reads a configuration as Quorvane does: what Quorvane
// refuses it refuses, and what Quorvane writes it takes.
TEST_F(QvnsetupTest, ConfigurationIsCheckedAsQuorvaneChecksIt) {
  // FormatConfig writes the 9 without objecting, so this file is well formed and has one value out
  // of range.
  qv::ConfigValues v;
  v.FileNames[0] = "GAME1.QVN";
  v.BugleNumber = 9;
  const std::string damaged = qv::FormatConfig(v);
  std::ofstream(dir_ / qv::kConfigFileName, std::ios::binary) << damaged;
  EXPECT_EQ(1, Run({"--script", "--show"}));
  EXPECT_NE(std::string::npos, err_.find("BugleNumber is 9, outside 0 to 6")) << err_;
  EXPECT_EQ(damaged, Slurp(dir_ / qv::kConfigFileName));

  // Back in range, so that Factor is the only unusual value left in the second file.
  v.BugleNumber = 0;
  v.Factor = 1000;  // /+ goes this far
  std::ofstream(dir_ / qv::kConfigFileName, std::ios::binary) << qv::FormatConfig(v);
  EXPECT_EQ(0, Run({"--script", "--set", "AnsiOn=1"})) << err_;
  EXPECT_EQ(1000, Config().Factor);
  // The same limit has to hold for a value typed on the command line, not just for one read from
  // the file.
  EXPECT_EQ(0, Run({"--script", "--set", "Factor=1000"})) << err_;
}

// Plays a whole session from one string of keys, so each key depends on where the ones before it
// left the cursor.
TEST_F(QvnsetupTest, ScreenEditsSettingsAndDataFiles) {
  // The down key is two bytes, a NUL and 0x50. The length is needed because a string built from
  // the literal alone would end at the NUL.
  const std::string down = std::string("\0\x50", 2);
  std::string keys = "\r";                           // colour output: No (new: Yes)
  // Three rows down, Enter opens the field, two backspaces take away the start value 15, and 18 is
  // typed in its place.
  keys += down + down + down + "\r\b\b18\r";         // trade percentage 18
  // Tab goes from the settings to the data files; then name, baud rate and line address are asked
  // for in turn, each ended by Enter.
  keys += "\t\rGAME1.QVN\r\b2400\rexec:./bbs.sh\r";  // entry 1 with its line
  // The slash makes the name refused, so entry 2 stays unused. The s after it must act as the save
  // key and not as typed text.
  keys += down + "\rBAD/NAME\r";                     // refused
  keys += "s";
  ASSERT_EQ(0, Run({}, keys)) << err_;
  qv::ConfigValues c = Config();
  EXPECT_EQ(0, c.AnsiOn);
  EXPECT_EQ(18, c.Factor);
  EXPECT_EQ("GAME1.QVN", c.FileNames[0]);
  EXPECT_EQ(2400, c.BaudRates[0]);
  EXPECT_FALSE(qv::EntryInUse(c.FileNames[1].c_str()));
  EXPECT_EQ((qv::LineAddressMap{{"GAME1.QVN", "exec:./bbs.sh"}}), Lines());
  EXPECT_NE(std::string::npos, out_.find("data files live in the working directory"));
}

// The session port on the screen: its password shows as stars, an address
// off loopback without one is refused, and QUORVANE.LSN is written on save.
TEST_F(QvnsetupTest, ScreenSetsTheSessionPort) {
  // p asks for the address and then the password. The second Enter leaves the password empty, and
  // the screen must then take p again.
  std::string keys = "p0.0.0.0:2300\r\r";  // refused: no password
  keys += "p0.0.0.0:2300\rPw9x\r";         // accepted
  keys += "s";
  ASSERT_EQ(0, Run({}, keys)) << err_;
  EXPECT_NE(std::string::npos, out_.find("needs a password")) << out_;
  // One star for each of the four characters typed.
  EXPECT_NE(std::string::npos, out_.find("****")) << out_;
  EXPECT_EQ(std::string::npos, out_.find("Pw9x")) << out_;
  const qv::ListenSetting saved = qv::ParseListenSetting(Slurp(dir_ / qv::kListenFileName));
  EXPECT_EQ("0.0.0.0:2300", saved.address);
  EXPECT_EQ("Pw9x", saved.password);
}

// An address that cannot be used is refused with the reason on the screen,
// and the prompt stays until a good one (or Esc).
TEST_F(QvnsetupTest, ScreenSaysWhyALineAddressIsRefused) {
  std::string keys = "\t\rGAME1.QVN\r\r";  // entry 1, its baud rate kept
  keys += "ftp://bbs\r";
  keys += std::string(9, '\b') + "tcp://bbs.example\r";
  keys += ":2323\rs";
  ASSERT_EQ(0, Run({}, keys)) << err_;
  size_t first = out_.find("an address begins with telnet://");
  EXPECT_NE(std::string::npos, first) << out_;
  // The search starts at the first message, so the two reasons must appear in the order of the
  // attempts.
  EXPECT_NE(std::string::npos,
            out_.find("No port in line address \"tcp://bbs.example\" (use HOST:PORT).", first))
      << out_;
  EXPECT_EQ((qv::LineAddressMap{{"GAME1.QVN", "tcp://bbs.example:2323"}}), Lines());
}

TEST_F(QvnsetupTest, LeavingWithoutSavingWritesNothing) {
  // Enter changes the first setting, so there is an unsaved change to throw away when the two Esc
  // keys leave the screen.
  EXPECT_EQ(1, Run({}, "\r\x1b\x1b"));
  EXPECT_NE(std::string::npos, err_.find("no configuration was written"));
  EXPECT_FALSE(fs::exists(dir_ / qv::kConfigFileName));
  EXPECT_EQ(1, Run({}, ""));  // input ends: leaves as on Esc
}

// "quorvane --line ADDRESS" in an empty directory goes through the setup
// screen and comes back with its arguments.
TEST_F(QvnsetupTest, CallingProgramGetsItsArgumentsBack) {
  std::ofstream(dir_ / "fakeprog") << "#!/bin/sh\necho \"args:$*\"\n";
  fs::permissions(dir_ / "fakeprog", fs::perms::owner_all);
  // With the copy, qvnsetup and fakeprog lie in the same directory, which is also the working
  // directory of the run.
  fs::copy_file(binary_, dir_ / "qvnsetup");
  binary_ = dir_ / "qvnsetup";
  ASSERT_EQ(0, Run({"fakeprog", "--", "1", "--line", "exec:my game"}, "s"));
  EXPECT_NE(std::string::npos, out_.find("args:1 --line exec:my game")) << out_;
  // Arguments for the program are taken only after --; without it the command line is refused.
  EXPECT_EQ(2, Run({"fakeprog", "1"}));
}

// The form without arguments for the program: saving must both write the configuration and start
// it.
TEST_F(QvnsetupTest, SavedScreenStartsTheCallingProgram) {
  std::ofstream(dir_ / "fakeprog") << "#!/bin/sh\necho started-by-setup\n";
  fs::permissions(dir_ / "fakeprog", fs::perms::owner_all);
  fs::copy_file(binary_, dir_ / "qvnsetup");
  binary_ = dir_ / "qvnsetup";
  ASSERT_EQ(0, Run({"fakeprog"}, "s"));
  EXPECT_NE(std::string::npos, out_.find("started-by-setup"));
  EXPECT_TRUE(fs::exists(dir_ / qv::kConfigFileName));
}

}  // namespace
}  // namespace qvtest
