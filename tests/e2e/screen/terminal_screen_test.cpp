// Quorvane on a real terminal (a tmux pane) against the bundled game: what the
// player sees at 80 x 24, on a small and a narrow terminal and across
// resizes, on a terminal that cannot place the cursor, in a trading cycle
// stopped with ESC, in the scroll-back view, and with colours off.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "sim/universe.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kStartMs = 20000;  // the program and the game starting
constexpr int kLongMs = 60000;   // a trading leg or two

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Output of a shell command, standard error included.
std::string Shell(const std::string& command) {
  std::string out;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// One tmux pane of a given size running a command, on a tmux server of its
// own (no configuration file) that goes when the pane does.
class Pane {
 public:
  Pane(const fs::path& dir, int cols, int rows, const std::string& command) {
    static int count = 0;
    socket_ = "qv-screen-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    Tmux("new-session -d -s main -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
         " -c " + Quoted(dir.string()) + " " + Quoted(command));
  }
  // The program ends with the pane (a hangup: it saves and leaves).
  ~Pane() {
    int pid = 0;
    std::sscanf(Tmux("display -p -t main '#{pane_pid}'").c_str(), "%d", &pid);
    Tmux("kill-server");
    const int64_t deadline = NowMs() + 10000;
    while (pid > 0 && kill(pid, 0) == 0 && NowMs() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Typed as they are.
  void Type(const std::string& text) { Tmux("send-keys -t main -l " + Quoted(text)); }
  // A key by its tmux name: Enter, Escape, PageUp, End.
  void Press(const std::string& key) { Tmux("send-keys -t main " + key); }
  void Resize(int cols, int rows) {
    Tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // The pane's rows (with colours: their escape sequences as tmux keeps them).
  std::vector<std::string> Rows(bool colours = false) {
    return Lines(Tmux(std::string("capture-pane -p -t main") + (colours ? " -e" : "")));
  }
  // The terminal's scroll-back and then the pane's rows.
  std::vector<std::string> History() { return Lines(Tmux("capture-pane -p -S - -t main")); }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      rows.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return rows;
  }
  std::string Text() {
    std::string all;
    for (const std::string& r : Rows()) all += r + "\n";
    return all;
  }
  // The cursor, 0-based column and row.
  std::pair<int, int> Cursor() {
    int x = -1, y = -1;
    std::sscanf(Tmux("display -p -t main '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
    return {x, y};
  }
  std::pair<int, int> Size() {
    int w = -1, h = -1;
    std::sscanf(Tmux("display -p -t main '#{pane_width} #{pane_height}'").c_str(), "%d %d", &w, &h);
    return {w, h};
  }
  // Polls until done() holds; false when timeout_ms passed first.
  bool Until(const std::function<bool()>& done, int timeout_ms) {
    const int64_t deadline = NowMs() + timeout_ms;
    for (;;) {
      if (done()) return true;
      if (NowMs() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  bool Shows(const std::string& text, int timeout_ms) {
    return Until([&] { return Text().find(text) != std::string::npos; }, timeout_ms);
  }
  // Until the pane has not changed for quiet_ms.
  bool Settles(int quiet_ms, int timeout_ms) {
    std::string last = Text();
    int64_t since = NowMs();
    return Until(
        [&] {
          std::string now = Text();
          if (now != last) last = now, since = NowMs();
          return NowMs() - since >= quiet_ms;
        },
        timeout_ms);
  }

 private:
  std::string Tmux(const std::string& args) {
    return Shell("tmux -f /dev/null -L " + socket_ + " " + args);
  }
  std::string socket_;
};

const std::regex kGamePrompt(R"(^Command \[TL=00:00:00\]:\[\d+\] \(\?=Help\)\? :)");

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Two adjacent ports, each selling the one product the other buys.
std::pair<int, int> TradingPair() {
  const qv::sim::Universe u = qv::sim::GenerateUniverse(1, 1000);
  for (int a = qv::sim::kFedSpaceLast + 1; a <= u.size; ++a) {
    if (!u.at(a).port.trades_goods()) continue;
    const char* ca = qv::sim::ClassLetters(u.at(a).port.port_class);
    for (int b : u.at(a).warps) {
      if (b <= qv::sim::kFedSpaceLast || !u.at(b).WarpsTo(a) || !u.at(b).port.trades_goods())
        continue;
      const char* cb = qv::sim::ClassLetters(u.at(b).port.port_class);
      if (std::count(ca, ca + 3, 'S') != 1 || std::count(cb, cb + 3, 'S') != 1) continue;
      const long sa = std::strchr(ca, 'S') - ca, sb = std::strchr(cb, 'S') - cb;
      if (sa != sb && cb[sa] == 'B' && ca[sb] == 'B') return {a, b};
    }
  }
  return {0, 0};
}

// A sector outside FedSpace and a neighbour of it without a port (both ways).
std::pair<int, int> NextToAnEmptySector() {
  const qv::sim::Universe u = qv::sim::GenerateUniverse(1, 1000);
  for (int s = qv::sim::kFedSpaceLast + 1; s <= u.size; ++s)
    for (int w : u.at(s).warps)
      if (w > qv::sim::kFedSpaceLast && !u.at(w).port.exists() && u.at(w).WarpsTo(s)) return {s, w};
  return {0, 0};
}

class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/qv-screen-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty() && !std::getenv("QV_KEEP")) fs::remove_all(dir_, ignored);
  }

  // A configuration whose data file's line is the bundled game with the
  // given options, and the data file, made as scripts/demo.sh makes them.
  void Configure(const std::string& game_options, bool colours = true) {
    const std::string bin = QV_BINARY_DIR;
    const std::string game = bin + "/sim/twgame --seed 1" + game_options;
    std::string out =
        Shell("cd " + Quoted(dir_.string()) + " && " + bin +
              "/qvnsetup --script --add GAME1.QVN --line " + Quoted("GAME1.QVN=exec:" + game) +
              " --set AnsiOn=" + (colours ? "1" : "0") + " --set InstructionsOn=0 --set BugleOn=0");
    ASSERT_TRUE(fs::exists(dir_ / "QUORVANE.CFG")) << out;
    Shell("cd " + Quoted(dir_.string()) + " && printf '\\rn/q' | timeout 30 " + bin +
          "/quorvane 1 >/dev/null");
    ASSERT_TRUE(fs::exists(dir_ / "GAME1.QVN"));
  }
  std::unique_ptr<Pane> Start(int cols, int rows, const std::string& prefix = "") {
    auto pane = std::make_unique<Pane>(dir_, cols, rows,
                                       prefix + std::string(QV_BINARY_DIR) + "/quorvane 1");
    return pane;
  }
  // The game's prompt is on the cursor's row, the cursor at its end.
  static bool AtGamePrompt(Pane& p) {
    auto rows = p.Rows();
    auto [x, y] = p.Cursor();
    if (y < 0 || y >= static_cast<int>(rows.size())) return false;
    const std::string row = Trimmed(rows[y]);
    return std::regex_search(row, kGamePrompt) && x == static_cast<int>(row.size()) + 1;
  }

  fs::path dir_;
};

// At 80 x 24 the game's prompt and the cursor are in sight; the bottom line
// comes after a command without landing in the game's line, and the echo of
// the next key goes with the game's prompt.
TEST_F(TerminalScreenTest, At80By24ThePromptTheCursorAndTheBottomLineAreSeen) {
  Configure("");
  auto p = Start(80, 24);
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  EXPECT_EQ(p->Cursor().second, 23) << "the prompt is on the last row";

  p->Type("/+");
  ASSERT_TRUE(p->Shows("Trade percentage now set to 1.6 percent.", kStartMs)) << p->Text();
  ASSERT_TRUE(p->Until([&] { return Trimmed(p->Rows()[23]).starts_with("Command:"); }, 5000))
      << p->Text();
  EXPECT_NE(p->Rows()[23].find("Current: 1 "), std::string::npos) << p->Text();

  p->Type("D");
  ASSERT_TRUE(p->Shows("<Re-Display>", kStartMs)) << p->Text();
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  bool echoed = false;
  for (const std::string& row : p->Rows()) {
    const std::string r = Trimmed(row);
    if (std::regex_search(r, kGamePrompt) && r.ends_with("? : D")) echoed = true;
    EXPECT_FALSE(r.starts_with("Command:") && r.find("(?=Help)") != std::string::npos) << r;
  }
  EXPECT_TRUE(echoed) << p->Text();
}

// After a command's closing words at the game's prompt the bottom line is on
// the last row; the next key's echo and the game's answer take its place, and
// no copy of it is left in the game's text, on the screen or in the
// terminal's scroll-back: at 80 x 24 and on a larger terminal.
TEST_F(TerminalScreenTest, TheBottomLineNeverScrollsIntoTheGamesText) {
  const int port = TradingPair().first;
  ASSERT_NE(port, 0);
  Configure(" --sector " + std::to_string(port));
  const struct {
    const char* keys;
    const char* closing;  // the command's last words
    const char* field;    // the bottom line's first words
  } commands[] = {
      {"/t", "Bought 50 ", "Command:"},
      {"/?", "Display this menu of commands", "Command:"},
      {"/+/-", "Trade percentage now set to 1.5 percent.", "Command:"},
      {"/j", "/j: no such command", "/j: no such command"},
      {"/nxyz\r", "xyz", "Command:"},  // a notation typed above the prompt
  };
  for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{100, 30}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    auto p = Start(cols, rows);
    ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
    const size_t bottom = std::min(rows, 25) - 1;
    for (const auto& c : commands) {
      SCOPED_TRACE(c.keys);
      p->Type(c.keys);
      ASSERT_TRUE(p->Until(
          [&] {
            const std::vector<std::string> r = p->Rows();
            return r.size() > bottom && r[bottom].starts_with(c.field) &&
                   p->Text().find(c.closing) != std::string::npos;
          },
          kLongMs))
          << p->Text();
      p->Type("D");
      ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
      ASSERT_TRUE(p->Settles(500, kStartMs));
      // The echo with its prompt, whole, and the game's answer under it.
      const std::vector<std::string> shown = p->Rows();
      const auto echo = std::find_if(shown.rbegin(), shown.rend(), [](const std::string& r) {
        return std::regex_search(r, kGamePrompt) && Trimmed(r).ends_with("? : D");
      });
      ASSERT_TRUE(echo != shown.rend() && echo != shown.rbegin()) << p->Text();
      EXPECT_EQ(Trimmed(echo[-1]), "<Re-Display>") << p->Text();
      std::vector<std::string> copies;
      for (const std::string& row : p->History())
        if (row.starts_with("Command:") || row.find("Current: ") != std::string::npos ||
            row.find("no such command") != std::string::npos)
          copies.push_back(row);
      EXPECT_TRUE(copies.empty()) << ::testing::PrintToString(copies) << "\n" << p->Text();
    }
  }
}

// The player's note on a sector without a port comes after the game's warp
// list; the game's prompt after it starts at column 1.
TEST_F(TerminalScreenTest, ANoteAfterTheWarpListLeavesThePromptAtColumnOne) {
  auto [from, empty] = NextToAnEmptySector();
  ASSERT_NE(empty, 0);
  Configure(" --sector " + std::to_string(from));
  auto p = Start(80, 24);
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  p->Type("/" + std::to_string(empty) + "n");
  ASSERT_TRUE(p->Shows("Enter up to 3 notation characters:", kStartMs)) << p->Text();
  p->Type("abc\r");
  ASSERT_TRUE(p->Shows("Command:", kStartMs)) << p->Text();
  p->Type(std::to_string(empty) + "\r");
  ASSERT_TRUE(p->Shows("Notation is abc.", kStartMs)) << p->Text();
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  const std::vector<std::string> rows = p->Rows();
  const int y = p->Cursor().second;
  ASSERT_GE(y, 2);
  EXPECT_EQ(Trimmed(rows[y - 1]), "") << p->Text();
  EXPECT_EQ(Trimmed(rows[y - 2]), "Notation is abc.") << p->Text();
  EXPECT_TRUE(rows[y - 3].starts_with("Warps to Sector(s) :")) << p->Text();
  EXPECT_EQ(rows[y].find("Command ["), 0u) << "the prompt at column 1: " << rows[y];
}

// Smaller than the game's screen: the cursor's row stays in sight, a narrow
// terminal says so, and every resize draws the screen again.
TEST_F(TerminalScreenTest, SmallNarrowAndResizedTerminals) {
  Configure("");
  auto p = Start(60, 20);
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  EXPECT_EQ(Trimmed(p->Rows()[19]),
            std::string("Only 60 of the screen's 80 columns are shown: widen the terminal")
                .substr(0, 59));
  EXPECT_EQ(p->Cursor().second, 18) << "the row above the notice";

  const struct {
    int cols, rows, prompt_row;
  } sizes[] = {{100, 30, 24}, {80, 24, 23}, {80, 12, 11}, {80, 25, 24}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    p->Resize(s.cols, s.rows);
    ASSERT_TRUE(p->Until([&] { return p->Size() == std::make_pair(s.cols, s.rows); }, 5000));
    EXPECT_TRUE(
        p->Until([&] { return AtGamePrompt(*p) && p->Cursor().second == s.prompt_row; }, 5000))
        << p->Text();
    EXPECT_EQ(p->Text().find("columns are shown"), std::string::npos);
  }
}

TEST_F(TerminalScreenTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  Configure("");
  // The pane stays after the program, to read what it said; wide enough
  // that the message (after the program's path) is on one row.
  auto p = std::make_unique<Pane>(
      dir_, 250, 24,
      "TERM=dumb " + std::string(QV_BINARY_DIR) + "/quorvane 1; echo status=$?; sleep 600");
  ASSERT_TRUE(p->Shows("status=", kStartMs)) << p->Text();
  const std::string text = p->Text();
  EXPECT_NE(text.find("quorvane: the terminal type dumb cannot place the cursor"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("status=1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Trade Wars"), std::string::npos) << "no session was started";
}

// ESC in the trading cycle's window: the game's prompt is shown whole with
// the cursor at its end, the bottom line on a row of its own. The profit
// line is in the scroll-back, the view is marked, and leaving it shows the
// live screen exactly as it was.
TEST_F(TerminalScreenTest, EscInTheCycleAndTheScrollBack) {
  auto [a, b] = TradingPair();
  ASSERT_NE(a, 0);
  Configure(" --psychic-probe --sector " + std::to_string(a));
  auto p = Start(80, 24);
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  // The player visits the other port first, so both are known.
  for (int s : {b, a}) {
    p->Type(std::to_string(s) + "\r");
    ASSERT_TRUE(p->Until(
        [&] {
          return AtGamePrompt(*p) && p->Rows()[p->Cursor().second].find("[" + std::to_string(s) +
                                                                        "]") != std::string::npos;
        },
        kStartMs))
        << p->Text();
  }
  p->Type("/" + std::to_string(b) + "t");
  // The first leg buys at the other port, the second sells there (the
  // profit line) and buys again: ESC in the window after it.
  ASSERT_TRUE(p->Until(
      [&] {
        const std::string t = p->Text();
        const size_t profit = t.rfind("Bought for: ");
        return profit != std::string::npos &&
               t.find("Press ESC now to stop trading cycle.", profit) != std::string::npos;
      },
      kLongMs))
      << p->Text();
  p->Press("Escape");
  ASSERT_TRUE(p->Settles(1500, kLongMs));

  // The game's prompt whole on a row of its own, the bottom line on the
  // last row with nothing of the game's in it, and the cursor at the end of
  // the one or in the other's command field.
  const std::vector<std::string> rows = p->Rows();
  const std::string prompt = "Command [TL=00:00:00]:[" + std::to_string(a) + "] (?=Help)? :";
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [&](const std::string& r) { return Trimmed(r) == prompt; }),
            rows.end())
      << p->Text();
  const std::string bottom = Trimmed(rows.back());
  EXPECT_TRUE(bottom.starts_with("Command:")) << p->Text();
  EXPECT_NE(bottom.find("Current: " + std::to_string(a) + " "), std::string::npos) << bottom;
  EXPECT_EQ(bottom.find('?'), std::string::npos) << "nothing of the game's in it: " << bottom;
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    EXPECT_EQ(rows[r].find("Command:"), std::string::npos) << rows[r];
    if (rows[r].find("(?=Help)") != std::string::npos) {
      EXPECT_TRUE(std::regex_search(rows[r], kGamePrompt))
          << "a prompt cut or shifted: " << rows[r];
    }
  }
  const std::pair<int, int> field{9, static_cast<int>(rows.size()) - 1};
  EXPECT_TRUE(AtGamePrompt(*p) || p->Cursor() == field) << p->Cursor().first;

  // The scroll-back keeps the profit line: in the scroll file (F1), and in
  // the view, which is marked as such.
  const std::vector<std::string> live = p->Rows(true);
  const std::pair<int, int> cursor = p->Cursor();
  p->Press("F1");
  ASSERT_TRUE(p->Until([&] { return fs::exists(dir_ / "scroll.txt"); }, 5000));
  EXPECT_NE(Shell("cat " + Quoted((dir_ / "scroll.txt").string())).find("Bought for: "),
            std::string::npos);
  p->Press("PageUp");
  ASSERT_TRUE(p->Shows("SCROLL-BACK - End returns to the live screen", 5000)) << p->Text();
  bool profit = false;
  for (int i = 0; i < 30 && !profit; ++i) {
    p->Press("Down");
    profit = p->Until(
        [&] {
          const std::string t = p->Text();
          return t.find("SCROLL-BACK") != std::string::npos &&
                 t.find("Bought for: ") != std::string::npos;
        },
        300);
  }
  EXPECT_TRUE(profit) << p->Text();
  // The view's search: older text, the match in reverse video (on a
  // background of its text's colour, the rest of the line on black); then a
  // miss.
  p->Type("?bought for");
  p->Press("Enter");
  const std::regex marked("\x1b\\[4[1-7]mBought for(\x1b\\[[0-9]+m)*\x1b\\[40m: ");
  EXPECT_TRUE(p->Until(
      [&] {
        for (const std::string& row : p->Rows(true))
          if (std::regex_search(row, marked)) return true;
        return false;
      },
      5000))
      << ::testing::PrintToString(p->Rows(true));
  p->Type("?qqzzxx");
  p->Press("Enter");
  EXPECT_TRUE(p->Shows("Not found: qqzzxx", 5000)) << p->Text();
  p->Press("End");
  EXPECT_TRUE(p->Until([&] { return p->Rows(true) == live; }, 5000))
      << "the live screen, cell for cell:\n"
      << p->Text();
  EXPECT_EQ(p->Cursor(), cursor);
}

// With colours off the program's own text is in the terminal's plain
// colours, whatever colour the game used last.
TEST_F(TerminalScreenTest, ColoursOffKeepTheProgramsTextPlain) {
  Configure("", false);
  auto p = Start(80, 24);
  ASSERT_TRUE(p->Until([&] { return AtGamePrompt(*p); }, kStartMs)) << p->Text();
  p->Type("/+");
  ASSERT_TRUE(p->Shows("Trade percentage now set to 1.6 percent.", kStartMs)) << p->Text();
  ASSERT_TRUE(p->Settles(500, kStartMs));
  const std::vector<std::string> rows = p->Rows(true);
  const std::vector<std::string> plain = p->Rows();
  bool message = false, bottom_line = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    message = message || plain[r].starts_with("Trade percentage");
    bottom_line = bottom_line || plain[r].starts_with("Command:");
    if (plain[r].starts_with("Trade percentage") || plain[r].starts_with("Command:")) {
      EXPECT_TRUE(rows[r].starts_with(plain[r].substr(0, 5))) << "no colour before: " << rows[r];
    }
    if (std::regex_search(plain[r], kGamePrompt)) {
      EXPECT_NE(rows[r].find("\x1b["), std::string::npos) << "the game's prompt is coloured";
    }
  }
  EXPECT_TRUE(message && bottom_line) << p->Text();
}

}  // namespace
}  // namespace qvtest
