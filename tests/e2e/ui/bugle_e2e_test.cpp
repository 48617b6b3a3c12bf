// The bugle in a real terminal: a trading cycle against the bundled game
// ends at its turn limit and sounds Reveille through SDL's file-writing
// audio driver; ESC cuts it short and the cycle's summary follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "e2e/trade/tmux_screen.h"
#include "session/game_state.h"
#include "sim/universe.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kSeed = 1;
constexpr int kLong = 60000;
constexpr int kRate = 22050;  // the speaker's samples per second

// Two adjacent ports, each selling the one product the other buys.
std::pair<int, int> TradingPair(const qv::sim::Universe& u) {
  for (int a = qv::sim::kFedSpaceLast + 1; a <= u.size; ++a) {
    const qv::sim::Sector& sa = u.at(a);
    if (!sa.port.trades_goods()) continue;
    for (int b : sa.warps) {
      const qv::sim::Sector& sb = u.at(b);
      if (!sb.WarpsTo(a) || b <= qv::sim::kFedSpaceLast || !sb.port.trades_goods()) continue;
      const char* ca = qv::sim::ClassLetters(sa.port.port_class);
      const char* cb = qv::sim::ClassLetters(sb.port.port_class);
      if (std::count(ca, ca + 3, 'S') != 1 || std::count(cb, cb + 3, 'S') != 1) continue;
      const long sold_a = std::strchr(ca, 'S') - ca, sold_b = std::strchr(cb, 'S') - cb;
      if (sold_a != sold_b && cb[sold_a] == 'B' && ca[sold_b] == 'B') return {a, b};
    }
  }
  return {0, 0};
}

// Frequency of the square wave in samples [from, to), from its rising edges.
[[maybe_unused]] double MeasuredHz(const std::vector<int16_t>& s, size_t from, size_t to) {
  int rises = 0;
  size_t first = 0, last = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] > 0) {
      if (rises == 0) first = i;
      last = i;
      ++rises;
    }
  }
  return rises < 2 ? 0 : (rises - 1) * double{kRate} / static_cast<double>(last - first);
}

class BugleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-bugle-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const qv::sim::Universe universe = qv::sim::GenerateUniverse(kSeed, 1000);
    std::tie(a, b) = TradingPair(universe);
    ASSERT_NE(a, 0);
    // The configuration: the bugle on, its first call next; the data file
    // knows the two ports.
    qv::ConfigValues v;
    v.InstructionsOn = 0;
    v.AnsiOn = 1;
    v.BugleOn = 1;
    v.BugleNumber = 0;
    v.SaveCfgOtherOn = 3;
    v.FileNames[0] = "TRADE.QVN";
    std::ofstream(dir / "QUORVANE.CFG", std::ios::binary) << qv::FormatConfig(v);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    ResetAllState();
    std::snprintf(qv::PathName, sizeof qv::PathName, "./TRADE.QVN");
    ASSERT_TRUE(qv::AllocateArrays());
    qv::InitDatabaseRecords();
    std::strcpy(qv::CurrProduct, "empty");
    qv::ACmdSent = 1;
    for (int sector : {a, b})
      std::memcpy(qv::Sectors[sector].PortType,
                  qv::sim::ClassLetters(universe.at(sector).port.port_class), 4);
    qv::SaveCfgOtherOn = 3;
    qv::DatabaseError error;
    ASSERT_TRUE(qv::SaveDataFile(&error)) << error.message;
    fs::current_path(here);
    ResetAllState();
  }
  void TearDown() override {
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir);
  }
  std::vector<int16_t> Samples() {
    std::ifstream in(dir / "bugle.raw", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> s(bytes.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);  // none yet: no copy
    return s;
  }

  fs::path dir;
  int a = 0, b = 0;
};

TEST_F(BugleE2eTest, TheCycleEndsWithReveilleAndEscCutsItShort) {
  const std::string bin = QV_BINARY_DIR;
  TmuxScreen screen(dir.string(),
                    "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / "bugle.raw").string() +
                        " " + bin + "/quorvane 1 --line 'exec:" + bin + "/sim/twgame --seed " +
                        std::to_string(kSeed) + " --sector " + std::to_string(a) + "'");
  ASSERT_TRUE(screen.started()) << "tmux is needed (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(screen.WaitFor("(?=Help)? :", kLong)) << screen.Text();
  screen.Settle(1500, kLong);
  screen.Type("/o2");
  screen.Press("Enter");
  screen.Type("992");  // two legs
  screen.Press("Enter");
  screen.Press("Enter");
  screen.Settle(1000, kLong);
  screen.Type("/" + std::to_string(b) + "t");
  ASSERT_TRUE(screen.WaitFor("Halt turn treshold reached.", 120000)) << screen.Text();
#if QV_HAVE_SDL2
  // Half a second of the call, then ESC.
  const auto enough = [&] { return Samples().size() > kRate / 2; };
  for (int waited = 0; !enough() && waited < kLong; waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(enough());
  EXPECT_EQ(screen.Text().find("Trading cycle:"), std::string::npos)
      << "the summary waits for the call";
  screen.Press("Escape");
  ASSERT_TRUE(screen.WaitFor("Trading cycle: 2 trades", 10000)) << screen.Text();
  screen.Type("/q");
  EXPECT_TRUE(screen.WaitForEnd(kLong));

  // Reveille opens g:E c:E (150 ms each, 62 ms apart); the whole call runs
  // 13 s, the cut one well under half of it.
  const std::vector<int16_t> s = Samples();
  size_t start = 0;
  while (start < s.size() && s[start] == 0) ++start;
  ASSERT_LT(start, s.size()) << "no tone was written";
  const size_t ms = kRate / 1000;
  EXPECT_NEAR(MeasuredHz(s, start + 20 * ms, start + 130 * ms), 392, 392 * 0.03);
  EXPECT_NEAR(MeasuredHz(s, start + 232 * ms, start + 342 * ms), 523, 523 * 0.03);
  const auto sounding = std::count_if(s.begin() + static_cast<long>(start), s.end(),
                                      [](int16_t v) { return v != 0; });
  EXPECT_LT(sounding, 13 * kRate / 2) << "ESC cut the call short";
#else
  // Built without SDL2 the speaker cannot sound: no call, no wait for one.
  ASSERT_TRUE(screen.WaitFor("Trading cycle: 2 trades", 10000)) << screen.Text();
  screen.Type("/q");
  EXPECT_TRUE(screen.WaitForEnd(kLong));
  EXPECT_FALSE(fs::exists(dir / "bugle.raw"));
#endif
  // The next occasion plays the next call.
  std::ifstream cfg(dir / "QUORVANE.CFG", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(cfg)), {});
  qv::ConfigValues saved;
  std::string problem;
  ASSERT_TRUE(qv::ParseConfig(std::vector<uint8_t>(bytes.begin(), bytes.end()), &saved, &problem))
      << problem;
  EXPECT_EQ(saved.BugleNumber, 1);
}

}  // namespace
}  // namespace qvtest
