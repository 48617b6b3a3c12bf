// /G in a real window on an X server of the test's own, and on the text
// screen where there is no display: Quorvane in tmux against the bundled game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "database/sectors.h"
#include "e2e/terminal/terminal_sessions.h"
#include "map/map_layout.h"
#include "map/terminal_map.h"
#include "x_server.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr int kWait = 20000;
const std::string kBin = QV_BINARY_DIR;
const std::string kGame = kBin + "/sim/twgame --seed 1";
const std::string kPrompt = "(?=Help)? :";
const char kTitle[] = "Quorvane map";

// The warps of the sector display on the screen, in their order.
std::vector<int16_t> WarpsOnScreen(const std::string& screen) {
  std::vector<int16_t> warps;
  size_t at = screen.rfind("Warps to Sector(s) :");
  if (at == std::string::npos) return warps;
  std::string line = screen.substr(at + 20, screen.find('\n', at) - at - 20);
  std::regex number("[0-9]+");
  for (std::sregex_iterator i(line.begin(), line.end(), number), end; i != end; ++i)
    warps.push_back(static_cast<int16_t>(std::stoi(i->str())));
  return warps;
}

// Rows 1 to n of a screen.
std::string Rows(const std::string& screen, int n) {
  std::istringstream in(screen);
  std::string row, out;
  for (int i = 0; i < n && std::getline(in, row); ++i) out += row + "\n";
  return out;
}

// Where the map puts each sector when the database knows only the centre's
// warps, as Quorvane's does right after the game's first sector display.
struct Layout {
  std::map<int16_t, std::pair<int, int>> centres;
  std::map<int16_t, int16_t> cells;
};
Layout LayoutAround(int16_t centre, int16_t known, const std::vector<int16_t>& warps) {
  qv::NumSectors = 1000;
  qv::AllocateArrays();
  qv::InitDatabaseRecords();
  for (size_t k = 0; k < warps.size() && k < 7; ++k) qv::Sectora[known].WarpTo[k] = warps[k];
  qv::ResetMapLayoutState();
  qv::InSector = centre;
  qv::OpenMapWarps();
  qv::BuildMap();
  qv::InitMidCords();
  qv::InitCords();
  qv::InitSlopes();
  Layout l;
  for (int16_t p = 0; p < qv::NumPositions; ++p) {
    const qv::GRID& g = qv::Grid[p];
    if (g.Sector <= 0) continue;
    l.centres[g.Sector] = {g.XCord, g.YCord};
    l.cells[g.Sector] = p;
  }
  qv::CloseMapWarps();
  qv::FreeDatabase();
  return l;
}

class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-map-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(0, std::system("tmux -V >/dev/null 2>&1")) << "tmux is needed";
    tmux = std::make_unique<TerminalSessions>(dir.string());
    const std::string cmd = "cd " + ShellQuote(dir.string()) + " && " +
                            ShellQuote(kBin + "/qvnsetup") + " --script --add GAME1.QVN --line " +
                            ShellQuote("GAME1.QVN=exec:" + kGame) +
                            " --set InstructionsOn=0 --set AnsiOn=1 >/dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  void TearDown() override {
    tmux.reset();
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
  }
  // Quorvane on a new data file with this environment, up to the game's
  // prompt after a sector display; the centre's warps as the screen shows them.
  void Start(const std::string& env) {
    tmux->Start("qv", env + " " + ShellQuote(kBin + "/quorvane") + " 1");
    ASSERT_TRUE(tmux->WaitFor("qv", "How many sectors", kWait)) << tmux->Screen("qv");
    tmux->Keys("qv", "Enter");
    ASSERT_TRUE(tmux->WaitFor("qv", "Post it? (y/N)", kWait)) << tmux->Screen("qv");
    tmux->Keys("qv", "n");
    ASSERT_TRUE(tmux->WaitFor("qv", kPrompt, kWait)) << tmux->Screen("qv");
    tmux->Keys("qv", "D");
    ASSERT_TRUE(tmux->WaitFor("qv", "Warps to Sector(s) :", kWait)) << tmux->Screen("qv");
    ASSERT_TRUE(PollUntil(kWait, [&] {
      std::string s = tmux->Screen("qv");
      return s.rfind(kPrompt) > s.rfind("Warps to Sector(s) :");
    }));
    warps = WarpsOnScreen(tmux->Screen("qv"));
    ASSERT_GE(warps.size(), 2u) << tmux->Screen("qv");
    // A first slash command puts the bottom line under the game's text; the
    // screen then stays where it is for the next.
    tmux->Type("qv", "/~");
    ASSERT_TRUE(tmux->WaitFor("qv", "no such command", kWait)) << tmux->Screen("qv");
  }
  bool StillRunning() { return tmux->WaitExit("qv", 0) == -1; }
  // The bottom line is drawn anew once a command has ended.
  bool BackAtTheTextScreen() {
    return PollUntil(
        kWait, [&] { return tmux->Screen("qv").find("no such command") == std::string::npos; });
  }

  fs::path dir;
  std::unique_ptr<TerminalSessions> tmux;
  std::vector<int16_t> warps;
};

class MapInAWindow : public MapWindowTest {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool missing (install-deps.sh)";
    x = std::make_unique<XServer>();
    ASSERT_TRUE(x->started()) << "Xvfb did not start";
    MapWindowTest::SetUp();
    // In a sanitizer build the leak check stays off here: SDL and the desktop
    // libraries it loads keep memory to the end (the other runs check ours).
    Start("env DISPLAY=" + x->name() + " LSAN_OPTIONS=detect_leaks=0");
  }
  // Opens the map with /G and waits for its window to show it.
  unsigned long OpenMap() {
    tmux->Type("qv", "/G");
    unsigned long w = 0;
    EXPECT_TRUE(PollUntil(kWait, [&] {
      return (w = x->FindWindow(kTitle)) != 0 && x->Screenshot(w, &shot) &&
             shot.At(569, 13) == 12;  // the map is drawn
    })) << tmux->Screen("qv");
    return w;
  }
  // Waits until the window shows the centre's thick circle at (cx, cy).
  bool ShowsCentreAt(unsigned long w, int cx, int cy) {
    return PollUntil(kWait, [&] {
      return x->Screenshot(w, &shot) && shot.At(cx, cy - qv::YRadius - 1) != 0 &&
             shot.At(cx, cy - qv::YRadius) != 0 && shot.At(569, 13) == 12;
    });
  }

  std::unique_ptr<XServer> x;
  qv::gfx::Frame shot;
};

TEST_F(MapInAWindow, AClickRecentresAndDoneReturnsToTheUnchangedTextScreen) {
  unsigned long w = OpenMap();
  ASSERT_NE(w, 0u);
  const std::string during = tmux->Screen("qv");
  EXPECT_NE(during.find("no such command"), std::string::npos)
      << "the map is not on the text screen";
  Layout first = LayoutAround(1, 1, warps);
  auto [cx, cy] = first.centres.at(1);
  ASSERT_TRUE(ShowsCentreAt(w, cx, cy));
  ASSERT_TRUE(qv::gfx::WritePng(shot, (dir / "map.png").string()));
  // Every sector of the layout has its circle, and the column of boxes stands.
  for (auto [s, c] : first.centres) EXPECT_NE(shot.At(c.first + qv::XRadius, c.second), 0) << s;
  for (int b = 0; b < 8; ++b) EXPECT_EQ(shot.At(638, 26 * b + 13), 12) << b;

  // A click on a neighbour's number makes it the centre.
  int16_t target = warps[1];
  auto [tx, ty] = first.centres.at(target);
  ASSERT_TRUE(x->Click(w, tx + 3, ty - 6));
  Layout second = LayoutAround(target, 1, warps);
  auto [nx, ny] = second.centres.at(target);
  ASSERT_TRUE(ShowsCentreAt(w, nx, ny)) << "the clicked sector is now the centre";
  ASSERT_TRUE(qv::gfx::WritePng(shot, (dir / "recentred.png").string()));
  auto [ox, oy] = second.centres.at(1);
  EXPECT_NE(shot.At(ox + qv::XRadius, oy), 0) << "the old centre beside it";

  // "Done" closes the window; the text screen is as it was while the map was open.
  ASSERT_TRUE(x->Click(w, 603, 194));
  ASSERT_TRUE(PollUntil(kWait, [&] { return x->FindWindow(kTitle) == 0; }));
  ASSERT_TRUE(BackAtTheTextScreen()) << tmux->Screen("qv");
  EXPECT_EQ(Rows(tmux->Screen("qv"), 24), Rows(during, 24));
  EXPECT_TRUE(StillRunning());
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
}

TEST_F(MapInAWindow, AWindowClosedByTheWindowManagerLeavesTheProgramAtTheTextScreen) {
  unsigned long w = OpenMap();
  ASSERT_NE(w, 0u);
  const std::string during = tmux->Screen("qv");
  x->RequestClose(w);
  ASSERT_TRUE(PollUntil(kWait, [&] { return x->FindWindow(kTitle) == 0; }));
  ASSERT_TRUE(BackAtTheTextScreen()) << tmux->Screen("qv");
  EXPECT_EQ(Rows(tmux->Screen("qv"), 24), Rows(during, 24));
  // The map opens again.
  w = OpenMap();
  ASSERT_NE(w, 0u);
  x->RequestClose(w);
  ASSERT_TRUE(PollUntil(kWait, [&] { return x->FindWindow(kTitle) == 0; }));
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
}

TEST_F(MapInAWindow, ADisplayThatGoesAwayLeavesTheProgramAtTheTextScreen) {
  ASSERT_NE(OpenMap(), 0u);
  const std::string during = tmux->Screen("qv");
  x->Kill();
  ASSERT_TRUE(BackAtTheTextScreen()) << tmux->Screen("qv");
  EXPECT_EQ(Rows(tmux->Screen("qv"), 24), Rows(during, 24));
  EXPECT_TRUE(StillRunning());
  // From then on the map is drawn on the text screen.
  tmux->Type("qv", "/G");
  ASSERT_TRUE(tmux->WaitFor("qv", "Done", kWait)) << tmux->Screen("qv");
  tmux->Keys("qv", "d");
  ASSERT_TRUE(
      PollUntil(kWait, [&] { return tmux->Screen("qv").find("Done") == std::string::npos; }));
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
}

// Without a display the same layout on the text screen, driven by the same keys.
TEST_F(MapWindowTest, WithoutADisplayTheMapIsDrawnOnTheTextScreen) {
  Start("env -u DISPLAY -u WAYLAND_DISPLAY");
  const std::string before = tmux->Screen("qv");
  tmux->Type("qv", "/G");
  ASSERT_TRUE(tmux->WaitFor("qv", "Done", kWait)) << tmux->Screen("qv");
  // Each sector's number in its cell's place, the cells the window uses.
  Layout l = LayoutAround(1, 1, warps);
  std::vector<std::string> rows;
  std::istringstream in(tmux->Screen("qv"));
  for (std::string r; std::getline(in, r);) rows.push_back(r + std::string(80, ' '));
  for (auto [s, cell] : l.cells) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", s);
    ASSERT_LE(qv::TerminalRow(cell), static_cast<int>(rows.size()));
    EXPECT_EQ(rows[qv::TerminalRow(cell) - 1].substr(qv::TerminalColumn(cell) - 1, 4), number) << s;
  }
  // B hides the column of boxes, D leaves to the screen as it was.
  tmux->Keys("qv", "B");
  ASSERT_TRUE(
      PollUntil(kWait, [&] { return tmux->Screen("qv").find("Extend") == std::string::npos; }));
  tmux->Keys("qv", "d");
  ASSERT_TRUE(PollUntil(kWait, [&] {
    return tmux->Screen("qv").find("Boxes") == std::string::npos;
  })) << tmux->Screen("qv");
  EXPECT_EQ(Rows(tmux->Screen("qv"), 24), Rows(before, 24));
  tmux->Keys("qv", "/q");
  EXPECT_EQ(0, tmux->WaitExit("qv", kWait)) << tmux->Screen("qv");
}

}  // namespace
}  // namespace qvtest
