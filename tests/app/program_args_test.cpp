// The program's command line.
#include "app/program_args.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

using qv::ParseProgramArgs;
using qv::ProgramArgs;

TEST(ProgramArgsTest, DataFileNumberThenN) {
  struct Case {
    std::vector<std::string> argv;
    int16_t data_file;
    bool under_way;
    std::string line;
  } cases[] = {
      {{"quorvane"}, 0, false, ""},
      {{"quorvane", "3"}, 3, false, ""},
      {{"quorvane", "3", "N"}, 3, true, ""},
      {{"quorvane", "3", "n"}, 3, false, ""},   // exactly "N"
      {{"quorvane", "3", "No"}, 3, false, ""},  //
      {{"quorvane", "N"}, 0, false, ""},        // "N" counts only second
      {{"quorvane", "0", "N"}, 0, true, ""},
      {{"quorvane", "abc", "N"}, 0, true, ""},  // converted as atoi does
      {{"quorvane", "12x"}, 12, false, ""},
      {{"quorvane", "65539"}, 3, false, ""},  // 16 bits
      {{"quorvane", "--line", "exec:game", "2", "N"}, 2, true, "exec:game"},
      {{"quorvane", "2", "--line", "tcp://h:23", "N"}, 2, true, "tcp://h:23"},
      {{"quorvane", "--line=telnet://bbs:23"}, 0, false, "telnet://bbs:23"},
      {{"quorvane", "--", "--5"}, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.argv));
    ProgramArgs a = ParseProgramArgs(c.argv);
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.data_file, c.data_file);
    EXPECT_EQ(a.under_way, c.under_way);
    EXPECT_EQ(a.line, c.line);
    EXPECT_EQ(a.program, "quorvane");
  }
}

TEST(ProgramArgsTest, OptionsAndErrors) {
  EXPECT_TRUE(ParseProgramArgs({"q", "--help"}).help);
  EXPECT_TRUE(ParseProgramArgs({"q", "1", "--version"}).version);
  EXPECT_EQ(ParseProgramArgs({"q", "--line"}).error, "--line needs an address");
  EXPECT_EQ(ParseProgramArgs({"q", "--line="}).error, "--line needs an address");
  EXPECT_EQ(ParseProgramArgs({"q", "--listen"}).error, "--listen needs HOST:PORT");
  EXPECT_EQ(ParseProgramArgs({"q", "--listen="}).error, "--listen needs HOST:PORT");
  EXPECT_EQ(ParseProgramArgs({"q", "--listen", "127.0.0.1:2300", "2"}).listen, "127.0.0.1:2300");
  EXPECT_EQ(ParseProgramArgs({"q", "2", "--listen=[::1]:23"}).listen, "[::1]:23");
  EXPECT_EQ(ParseProgramArgs({"q", "2", "--listen=[::1]:23"}).data_file, 2);
  EXPECT_EQ(ParseProgramArgs({"q", "--colour"}).error, "unknown option --colour");
  EXPECT_EQ(ParseProgramArgs({}).program, "quorvane");
}

TEST(ProgramArgsTest, UsageNamesEveryLineKind) {
  std::string usage = qv::UsageText("quorvane");
  for (const char* s : {"telnet://", "tcp://", "exec:", "serial:", "--line", "--listen", "N"})
    EXPECT_NE(usage.find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace qvtest
