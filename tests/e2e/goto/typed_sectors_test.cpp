// Sector numbers as Quorvane types them, played into the bundled game: at the
// command prompt and at the computer's destination question, for universes of
// 1000, 5000 and 20 000 sectors under both game versions, the game takes each
// number at once and sees no stray Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "automation/computer.h"
#include "automation/trade.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "sim/sim_test_util.h"
#include "support/fixture.h"

namespace {

using qv::sim::GameSetup;
using qv::sim::testing::Play;
using qv::sim::testing::TestGame;

class TypedSectorsTest : public qvtest::SessionTest {
 protected:
  // The bytes Quorvane sends for sector n, through `type`.
  std::string Typed(int sectors, int version, int16_t n, void (*type)(int16_t)) {
    line = qvtest::InstallScriptedLine();
    line->KeepOpen(true);
    qv::NumSectors = static_cast<int16_t>(sectors);
    qv::TWVersion = static_cast<int16_t>(version);
    qv::SendEnterValue = version == 200 ? 600 : 200;  // as the first command prompt sets it
    type(n);
    return line->sent();
  }
};

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

void Link(qv::sim::Game& g, int a, int b) {
  for (auto [s, t] : {std::pair{a, b}, std::pair{b, a}}) {
    auto& w = g.state().universe.at(s).warps;
    if (std::find(w.begin(), w.end(), t) == w.end()) w.push_back(static_cast<int16_t>(t));
    std::sort(w.begin(), w.end());
  }
}

constexpr int16_t kNumbers[] = {45, 150, 199, 200, 599, 600, 812, 1234};

// The numbers typed in each universe: five digits only where they are sectors.
struct Universe {
  int sectors;
  std::vector<int16_t> numbers;
};
const Universe kUniverses[] = {
    {1000, {std::begin(kNumbers), std::end(kNumbers)}},
    {5000, {std::begin(kNumbers), std::end(kNumbers)}},
    {20000, {45, 199, 200, 600, 812, 1234, 1999, 2000, 2001, 5001, 9999, 12345, 19999, 20000}},
};

TEST_F(TypedSectorsTest, AtTheCommandPromptEachNumberMovesAtOnceWithoutAStrayEnter) {
  for (const auto& [sectors, numbers] : kUniverses) {
    for (int version : {103, 200}) {
      for (int16_t n : numbers) {
        SCOPED_TRACE(std::to_string(sectors) + " sectors, v" + std::to_string(version) + ", " +
                     std::to_string(n));
        const std::string keys = Typed(sectors, version, n, qv::TypeSector);
        GameSetup setup;
        setup.sectors = sectors;
        TestGame t(setup);
        const bool valid = n <= sectors;
        if (valid) Link(t.game, 1, n);
        const std::string out = Play(t.game, keys, {false, version});
        if (valid) {
          EXPECT_EQ(t.game.player().sector, n) << "keys " << keys;
        } else {
          EXPECT_NE(out.find("Invalid sector number."), std::string::npos) << "keys " << keys;
        }
        EXPECT_EQ(out.find("<Re-Display>"), std::string::npos) << "keys " << keys;
      }
    }
  }
}

TEST_F(TypedSectorsTest, AtTheComputersDestinationQuestionEachNumberGetsOneEnter) {
  for (const auto& [sectors, numbers] : kUniverses) {
    for (int version : {103, 200}) {
      for (int16_t n : numbers) {
        if (n > sectors) continue;
        SCOPED_TRACE(std::to_string(sectors) + " sectors, v" + std::to_string(version) + ", " +
                     std::to_string(n));
        const std::string field = Typed(sectors, version, n, qv::TypeComputerSector);
        GameSetup setup;
        setup.sectors = sectors;
        TestGame t(setup);
        const std::string out = Play(t.game, "CF\r" + field, {false, version});
        EXPECT_NE(out.find("to sector " + std::to_string(n) + " is:"), std::string::npos);
        // The prompt after activation and the one after the plot; no third.
        EXPECT_EQ(Count(out, "Computer command"), 2u) << "keys " << field;
      }
    }
  }
}

}  // namespace
