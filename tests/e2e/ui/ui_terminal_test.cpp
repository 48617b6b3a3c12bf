// The command menu, the start-up notices and the command shell in a real
// terminal (tmux) against the bundled game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "e2e/terminal/game_terminal_test.h"
#include "e2e/terminal/terminal_sessions.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class UiTerminalTest : public GameTerminalTest {
 protected:
  // Quorvane (with environment settings before it) on a new data file: the
  // universe's size and no to the announcement.
  void Start(const std::string& env = "") {
    StartNew("env " + env + " " + ShellQuote(kBin + "/quorvane") + " 1");
  }
  // The screen once it has not changed for 300 ms.
  std::string Settled() {
    std::string last = Screen();
    for (int quiet = 0, waited = 0; quiet < 300 && waited < kWait; waited += 50) {
      usleep(50 * 1000);
      const std::string now = Screen();
      quiet = now == last ? quiet + 50 : 0;
      last = now;
    }
    return last;
  }
  // A setting's value as the setup program shows it.
  std::string Setting(const std::string& setting) {
    const std::string out = dir.string() + "/show.txt";
    const std::string cmd = "cd " + ShellQuote(dir.string()) + " && " +
                            ShellQuote(kBin + "/qvnsetup") + " --script --show > " + out;
    EXPECT_EQ(0, std::system(cmd.c_str()));
    for (const std::string& line : Lines(FileBytes(out))) {
      std::istringstream words(line);
      std::string key, value;
      if (words >> key >> value && key == setting) return value;
    }
    return "";
  }
};

TEST_F(UiTerminalTest, SlashQuestionMarkShowsTheBuiltCommandsAndTheAdvancedOnesWhenOn) {
  struct Case {
    const char* setting;
    bool advanced;
  } cases[] = {{"--set AdvancedOn=0", false}, {"--set AdvancedOn=1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    fs::remove(dir / "GAME1.QVN");
    name = c.advanced ? "advanced" : "plain";
    Configure(c.setting);
    Start();
    AtThePrompt();
    tmux->Type(name, "/?");
    ASSERT_TRUE(tmux->WaitFor(name, "Quorvane 7.5 Menu", kWait)) << Screen();
    ASSERT_TRUE(tmux->WaitFor(name, "Command:", kWait)) << Screen();
    const std::string screen = Screen();
    const std::vector<std::string> rows = Lines(screen);
    ASSERT_GE(rows.size(), 4u) << screen;
    EXPECT_EQ(rows[0], std::string(27, ' ') + "Quorvane 7.5 Menu");
    EXPECT_EQ(screen.find("(without advanced commands)") == std::string::npos, c.advanced);
    const std::string first = c.advanced ? rows[1] : rows[3];
    EXPECT_EQ(first, "/a  Display Adjacent sectors            /&  Display next five sectors for *");
    for (const char* entry : {"/b  Enter/edit Bbs file notes", "/c  Enter/edit Configuration notes",
                              "/?  Display this menu of commands"})
      EXPECT_NE(screen.find(entry), std::string::npos) << entry << "\n" << screen;
    EXPECT_EQ(screen.find("/D  Shell to DOS") != std::string::npos, c.advanced) << screen;
    EXPECT_EQ(screen.find("/Z  Zip to new BBS database file") != std::string::npos, c.advanced);
    // The game goes on below the menu.
    tmux->Keys(name, "D");
    EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
    Quit();
  }
}

TEST_F(UiTerminalTest, StartUpShowsTheNoticesWhileTheCountIsLowThenTheMenu) {
  Configure("--set AlertCount=0 --set InstructionsOn=1");
  Start();
  ASSERT_TRUE(tmux->WaitFor(name, "changed at release 5.6.", kWait)) << Screen();
  EXPECT_TRUE(tmux->WaitFor(name, "This screen will be displayed 2 more times.", kWait))
      << Screen();
  tmux->Keys(name, "Space");
  ASSERT_TRUE(tmux->WaitFor(name, "changed at release 6.0.", kWait)) << Screen();
  EXPECT_TRUE(tmux->WaitFor(name, "This screen will be displayed 5 more times.", kWait))
      << Screen();
  tmux->Keys(name, "Space");
  ASSERT_TRUE(tmux->WaitFor(name, "Press any key to proceed.  /? will redisplay this menu.", kWait))
      << Screen();
  EXPECT_NE(Screen().find("/q  Quit Quorvane but not TW"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("Credits"), std::string::npos) << "the game waits for the key";
  tmux->Keys(name, "Space");
  AtThePrompt();
  Quit();
  EXPECT_EQ(Setting("AlertCount"), "1") << "the configuration keeps the count of showings";
}

// /D: a real shell on the same terminal. The player types in it and leaves
// with exit; the screen is back as it was, and the game's reply to a key
// typed just before /D, which came while the shell ran, follows whole.
TEST_F(UiTerminalTest, ShellRunsOnTheTerminalAndTheScreenAndTheLineComeBack) {
  Configure("--set AdvancedOn=1");
  Start("SHELL=/bin/sh PS1='shell$ '");
  AtThePrompt();
  tmux->Keys(name, "D");
  ASSERT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  const std::string shown = Settled();
  const std::vector<std::string> before = Lines(shown);

  tmux->Type(name, "/D");
  ASSERT_TRUE(tmux->WaitFor(name, "Type EXIT to return...", kWait)) << Screen();
  ASSERT_TRUE(tmux->WaitFor(name, "shell$", kWait)) << Screen();
  tmux->Type(name, "echo from the sh$((6*7))ell");
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(tmux->WaitFor(name, "from the sh42ell", kWait)) << Screen();
  tmux->Type(name, "exit");
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(PollUntil(kWait, [&] { return Screen().find("shell$") == std::string::npos; }))
      << Screen();
  const std::vector<std::string> after = Lines(Settled());
  ASSERT_EQ(after.size(), before.size()) << Screen();
  // Row by row as before: the prompt shows the /D typed after it, and the
  // bottom line drawn after the command moves a prompt on row 25 up a row.
  size_t prompt = before.size() - 1;
  while (prompt > 0 && before[prompt].find(kPrompt) == std::string::npos) --prompt;
  // (The terminal's copy of a row leaves out its trailing blanks.)
  size_t typed = after.size() - 1;
  while (typed > 0 && after[typed].rfind(before[prompt], 0) != 0) --typed;
  EXPECT_EQ(after[typed].substr(before[prompt].size()), " /D") << Screen();
  EXPECT_GE(typed + 1, prompt) << "at most one row up";
  for (size_t k = 1; k <= prompt && k <= typed; ++k)
    EXPECT_EQ(after[typed - k], before[prompt - k]) << "row " << typed - k + 1 << "\n" << Screen();
  EXPECT_EQ(after.back().substr(0, 8), "Command:") << Screen();

  // The game's reply to D comes while the shell runs, and is shown whole.
  tmux->Keys(name, "D");
  tmux->Type(name, "/D");
  ASSERT_TRUE(tmux->WaitFor(name, "shell$", kWait)) << Screen();
  tmux->Type(name, "sleep 1; exit");
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(PollUntil(kWait, [&] { return Screen().find("shell$") == std::string::npos; }))
      << Screen();
  ASSERT_TRUE(tmux->WaitFor(name, "Warps to Sector(s)", kWait)) << Screen();
  ASSERT_TRUE(tmux->WaitFor(name, kPrompt, kWait)) << Screen();
  tmux->Keys(name, "D");
  EXPECT_TRUE(PollUntil(kWait,
                        [&] {
                          const std::string s = Screen();
                          return s.find("<Re-Display>") != s.rfind("<Re-Display>");
                        }))
      << "the game still answers\n"
      << Screen();
  Quit();
}

// /b and /c on the terminal: typing, Home, Insert (overwrite), End, Enter,
// ESC; each file is saved with its notes.
TEST_F(UiTerminalTest, TheNotesEditorEditsOnTheWholeScreenAndEachFileKeepsItsNotes) {
  Configure("");
  Start();
  AtThePrompt();
  tmux->Type(name, "/b");
  ASSERT_TRUE(tmux->WaitFor(name, "Data Base Notes", kWait)) << Screen();
  ASSERT_TRUE(tmux->WaitFor(name, "Insert Mode", kWait)) << Screen();
  tmux->Type(name, "hello world");
  tmux->Keys(name, "Home IC");
  tmux->Type(name, "J");
  tmux->Keys(name, "End Enter");
  tmux->Type(name, "next");
  ASSERT_TRUE(tmux->WaitFor(name, "next", kWait)) << Screen();
  const std::vector<std::string> editing = Lines(Screen());
  ASSERT_GE(editing.size(), 24u);
  EXPECT_EQ(editing[0], "Jello world");
  EXPECT_EQ(editing[1], "next");
  EXPECT_EQ(editing[20], std::string(29, ' ') + "Data Base Notes");
  EXPECT_EQ(editing[21], "Press ESC key when done.");  // the mode field blank: overwrite
  EXPECT_EQ(editing[23], "Use Arrow, Home, End, PgUp, PgDn keys to move cursor.");
  tmux->Keys(name, "Escape");
  ASSERT_TRUE(tmux->WaitFor(name, "Command:", kWait)) << Screen();
  EXPECT_NE(Screen().find("Database being saved to disk file."), std::string::npos) << Screen();

  tmux->Type(name, "/c");
  ASSERT_TRUE(tmux->WaitFor(name, "Configuration File Notes", kWait)) << Screen();
  tmux->Type(name, "cfg note");
  ASSERT_TRUE(tmux->WaitFor(name, "cfg note", kWait)) << Screen();
  tmux->Keys(name, "Escape");
  ASSERT_TRUE(tmux->WaitFor(name, "Command:", kWait)) << Screen();
  tmux->Keys(name, "D");
  EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  Quit();

  const std::string data = FileBytes((dir / "GAME1.QVN").string());
  qv::DataFileImage image;
  std::string problem;
  ASSERT_EQ(qv::DataFileError::kNone,
            qv::ParseDataFile(std::vector<uint8_t>(data.begin(), data.end()), &image, &problem))
      << problem;
  ASSERT_GE(image.notes.size(), 160u);
  EXPECT_EQ(std::string(image.notes.data(), 80), "Jello world" + std::string(69, ' '));
  EXPECT_EQ(std::string(image.notes.data() + 80, 80), "next" + std::string(76, ' '));
  const std::string cfg = FileBytes((dir / "QUORVANE.CFG").string());
  qv::ConfigValues v;
  ASSERT_TRUE(qv::ParseConfig(std::vector<uint8_t>(cfg.begin(), cfg.end()), &v, &problem))
      << problem;
  EXPECT_EQ(std::string(v.ConfigNotes[0], 80), "cfg note" + std::string(72, ' '));
}

// /V against the bundled game, modes 1 to 3: each file holds the game's own
// text for its command, and the game's prompt comes back after each.
TEST_F(UiTerminalTest, ExportFilesHoldTheGamesTextForTheirCommands) {
  fs::create_directory(dir / "view");
  fs::create_directory(dir / "assist");
  qv::ConfigValues v;
  v.InstructionsOn = 0;
  v.AnsiOn = 1;
  v.AdvancedOn = 1;
  v.BugleOn = 0;
  v.FileNames[0] = "GAME1.QVN";
  std::strcpy(v.TWViewPath, "view/");
  std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
  tmux->Start(name, ShellQuote(kBin + "/quorvane") + " 1 --line " + ShellQuote("exec:" + kGame));
  ASSERT_TRUE(tmux->WaitFor(name, "How many sectors", kWait)) << Screen();
  tmux->Keys(name, "Enter");
  ASSERT_TRUE(tmux->WaitFor(name, "Post it? (y/N)", kWait)) << Screen();
  tmux->Keys(name, "n");
  AtThePrompt();
  const auto exported = [&](const char* keys, const char* file) {
    tmux->Type(name, keys);
    if (std::strchr(keys, '3')) {
      EXPECT_TRUE(tmux->WaitFor(name, "Do you want to continue", kWait)) << Screen();
      tmux->Keys(name, "y");
    }
    EXPECT_TRUE(PollUntil(kWait, [&] { return !FileBytes((dir / file).string()).empty(); }))
        << Screen();
    // Back at the game's command prompt.
    const std::vector<std::string> rows = Lines(Settled());
    std::string last;
    for (const std::string& r : rows)
      if (r.find_first_not_of(' ') != std::string::npos && r.rfind("Command:", 0) != 0) last = r;
    EXPECT_EQ(last.rfind("Command [TL=", 0), 0u) << Screen();
    const std::string text = FileBytes((dir / file).string());
    EXPECT_EQ(text.find('\r'), std::string::npos) << file;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << file;
    return text;
  };
  // The fighters: the game's deployed-fighter display.
  const std::string fighters = exported("/1V", "view/GAME1.FTR");
  EXPECT_NE(fighters.find("G\n"), std::string::npos) << fighters;
  EXPECT_NE(fighters.find("No fighters deployed."), std::string::npos) << fighters;
  EXPECT_FALSE(fs::exists(dir / "view/GAME1.SCT"));
  // The sectors: the interrogation mode's warp lines, sector 1's among them.
  const std::string sectors = exported("/2V", "view/GAME1.SCT");
  EXPECT_TRUE(std::regex_search(sectors, std::regex("\n *1 +2 +3 +4 +5 +6 +7\n"))) << sectors;
  EXPECT_NE(sectors.find("ENDINTERROG"), std::string::npos) << sectors;
  // The ports, after the interrogation warning.
  const std::string ports = exported("/3V", "view/GAME1.PRT");
  EXPECT_NE(ports.find("ENDINTERROG"), std::string::npos) << ports;
  EXPECT_EQ(ports.find(" 1 2 3"), std::string::npos) << "no warp lines in the port file";
  tmux->Keys(name, "D");
  EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << "the game is at its prompt\n"
                                                          << Screen();
  Quit();
}

// The game's bytes without carriage returns and escape sequences, as the
// export files keep them.
std::string AsFileText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i + 1 < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i + 1]))) ++i;
      ++i;
    } else if (bytes[i] != '\r') {
      out.push_back(bytes[i]);
    }
  }
  return out;
}

// Where, in the game's bytes, the character at pos of their AsFileText begins.
size_t RawOffset(const std::string& bytes, size_t pos) {
  size_t kept = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i + 1 < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i + 1]))) ++i;
      ++i;
    } else if (bytes[i] != '\r' && kept++ == pos) {
      return i;
    }
  }
  return std::string::npos;
}

// /V with a TWASSIST path in a directory of its own, the game's output
// passing through shell_tail (after "twgame ... |").
class AssistExportTest : public UiTerminalTest {
 protected:
  void StartIn(const std::string& sub, const std::string& shell_tail) {
    home = dir / sub;
    fs::create_directories(home / "assist");
    fs::create_directories(home / "view");
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.AnsiOn = 1;
    v.AdvancedOn = 1;
    v.BugleOn = 0;
    v.FileNames[0] = "GAME1.QVN";
    std::strcpy(v.TWAssistPath, "assist/");
    std::strcpy(v.TWViewPath, "view/");
    std::ofstream(home / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    name = sub;
    const std::string game = kGame + " --clock 1785192548 | " + shell_tail;
    tmux->Start(name, "sh -c " + ShellQuote("cd " + ShellQuote(home.string()) + " && exec " +
                                            ShellQuote(kBin + "/quorvane") + " 1 --line " +
                                            ShellQuote("exec:" + game)));
    ASSERT_TRUE(tmux->WaitFor(name, "How many sectors", kWait)) << Screen();
    tmux->Keys(name, "Enter");
    ASSERT_TRUE(tmux->WaitFor(name, "Post it? (y/N)", kWait)) << Screen();
    tmux->Keys(name, "n");
    AtThePrompt();
    Settled();
  }
  // The last line on the screen that is neither blank nor this program's.
  std::string LastGameLine() {
    std::string last;
    for (const std::string& r : Lines(Settled()))
      if (r.find_first_not_of(' ') != std::string::npos && r.rfind("Command:", 0) != 0) last = r;
    return last;
  }
  std::string Log() { return FileBytes((home / "game.log").string()); }
  fs::path home;
};

// Modes 1 and 0: the TWASSIST file is, byte for byte, a piece of what the
// game printed from the V on: the version, both K lists, the avoided sectors
// and the deployed fighters (mode 0: the interrogation lines as well).
TEST_F(AssistExportTest, TheAssistFileIsTheGamesTextForTheOpeningSeries) {
  StartIn("tee", "tee game.log");
  struct Case {
    const char* keys;
    bool interrogation;
  } cases[] = {{"/1V", false}, {"/V", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove(home / "assist/GAME1.TXT");
    const size_t mark = Log().size();
    tmux->Type(name, c.keys);
    if (c.interrogation) {
      ASSERT_TRUE(tmux->WaitFor(name, "Do you want to continue", kWait)) << Screen();
      tmux->Keys(name, "y");
    }
    ASSERT_TRUE(PollUntil(kWait, [&] {
      return !FileBytes((home / "assist/GAME1.TXT").string()).empty();
    })) << Screen();
    EXPECT_EQ(LastGameLine().rfind("Command [TL=", 0), 0u) << Screen();
    const std::string file = FileBytes((home / "assist/GAME1.TXT").string());
    const std::string printed = AsFileText(Log().substr(mark));
    EXPECT_EQ(printed.find(file), 0u) << "file:\n" << file << "\nprinted:\n" << printed;
    EXPECT_EQ(file.rfind("V\n", 0), 0u) << file;
    size_t at = 0;
    for (const char* piece :
         {"Ver# 2.00", "(?=Help)? : K\nScan which (1=sectors, 2=ports) ? 1\n",
          "You know the following sectors:\n     1\n",
          "(?=Help)? : K\nScan which (1=sectors, 2=ports) ? 2\n",
          "You know of the following ports:\n    1 : ", "<Computer activated>",
          "<List Avoided Sectors>\n", "<Computer deactivated>", "No fighters deployed."}) {
      at = file.find(piece, at);
      EXPECT_NE(at, std::string::npos) << piece << " in\n" << file;
    }
    EXPECT_EQ(file.find("ENDINTERROG") != std::string::npos, c.interrogation) << file;
    EXPECT_NE(FileBytes((home / "view/GAME1.FTR").string()).find("No fighters deployed."),
              std::string::npos);
  }
  tmux->Keys(name, "D");
  EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  Quit();
}

// ESC while each wait of the opening series waits (the game's output held
// just before the reply's first words): nothing more is sent, and once the
// reply arrives the game stands at a prompt that answers the player.
TEST_F(AssistExportTest, EscAtEachWaitLeavesTheGameAtAPrompt) {
  StartIn("reference", "tee game.log");
  const size_t mark = Log().size();
  tmux->Type(name, "/1V");
  ASSERT_TRUE(PollUntil(
      kWait, [&] { return Log().find("No fighters deployed.", mark) != std::string::npos; }));
  Settled();
  const std::string reference = Log();
  Quit();
  struct Case {
    const char* held;    // the reply held back from its first occurrence after /1V
    const char* prompt;  // how the last line starts once it arrives
    const char* key;     // a key for that prompt, and what the game answers
    const char* answer;
  } cases[] = {
      {"Trade Wars 2002 Ver#", "Command [TL=", "D", "<Re-Display>"},
      {"Scan which", "Scan which (1=sectors, 2=ports) ?", "1", "You know the following sectors:"},
      {"You know the following", "Command [TL=", "D", "<Re-Display>"},
      {"You know of the", "Command [TL=", "D", "<Re-Display>"},
      {"<Computer activated>", "Computer command [TL=", "Q", "<Computer deactivated>"},
      {"<List Avoided", "Computer command [TL=", "Q", "<Computer deactivated>"},
      {"<Computer deactivated>", "Command [TL=", "D", "<Re-Display>"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const std::string before = AsFileText(reference.substr(0, mark));
    const size_t found = AsFileText(reference).find(c.held, before.size());
    ASSERT_NE(found, std::string::npos) << c.held;
    const size_t at = RawOffset(reference, found);
    // Everything before the reply passes one byte at a time, the rest once
    // the test releases it.
    const std::string sub = "held" + std::to_string(++n);
    StartIn(sub, "{ dd bs=1 count=" + std::to_string(at) +
                     " 2>/dev/null; while [ ! -e released ]; do sleep 0.05; done; exec cat; }");
    tmux->Type(name, "/1V");
    Settled();
    tmux->Keys(name, "Escape");
    ASSERT_TRUE(tmux->WaitFor(name, "Export stopped", kWait)) << Screen();
    std::ofstream(home / "released").put('x');
    ASSERT_TRUE(tmux->WaitFor(name, c.held, kWait)) << Screen();
    EXPECT_EQ(LastGameLine().rfind(c.prompt, 0), 0u) << Screen();
    tmux->Type(name, c.key);
    EXPECT_TRUE(tmux->WaitFor(name, c.answer, kWait)) << Screen();
    Quit();
  }
}

// /V before any export directory is set: said in one unbroken line at 80
// columns, and nothing is sent to the game.
TEST_F(UiTerminalTest, ExportFilesWithoutDirectoriesAreSaid) {
  Configure("--set AdvancedOn=1");
  Start();
  AtThePrompt();
  tmux->Type(name, "/2V");
  EXPECT_TRUE(tmux->WaitFor(
      name, "No export files: TWAssistPath and TWViewPath are empty (qvnsetup sets them).", kWait))
      << Screen();
  EXPECT_EQ(Settled().find("Computer command"), std::string::npos) << Screen();
  tmux->Keys(name, "D");
  EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  Quit();
}

TEST_F(UiTerminalTest, AShellThatCannotStartIsSaidAndTheGameGoesOn) {
  Configure("--set AdvancedOn=1");
  Start("SHELL=/nonexistent/sh");
  AtThePrompt();
  tmux->Type(name, "/D");
  ASSERT_TRUE(tmux->WaitFor(
      name, "Unable to start the command shell /nonexistent/sh: No such file or directory", kWait))
      << Screen();
  tmux->Keys(name, "D");
  EXPECT_TRUE(tmux->WaitFor(name, "<Re-Display>", kWait)) << Screen();
  Quit();
}

}  // namespace
}  // namespace qvtest
