// The lanes are plotted at the game's main command prompt only, not at the
// other prompts that also end in "(?=Help)".
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "database/sectors.h"
#include "session/game_state.h"
#include "session/scrollback.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

class LanesPromptTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    ASSERT_TRUE(qv::AllocateScrollBuffer());
  }
};

TEST_F(LanesPromptTest, OnlyTheMainPromptStartsThePlot) {
  const struct {
    const char* prompt;
    bool plots;
  } cases[] = {
      {"\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ", true},
      {"\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ", false},
      {"\r\nStop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? ", false},
      {"\r\nCitadel command (?=Help) ", false},
  };
  for (const auto& c : cases) {
    ResetAllState();
    MakeDatabase(1000);
    line = InstallScriptedLine();
    qv::ICmdSent = 1;
    qv::LaneList[3] = 610;
    qv::UpdateLanesOn = 1;
    console.ClearOutput();
    console.PushKeys("\x1b");  // at the plot's question: not now
    line->Give(c.prompt);
    qv::RunUntilIdle();
    const bool asked = console.output().find("Major Space Lanes") != std::string::npos;
    EXPECT_EQ(asked, c.plots) << c.prompt;
    EXPECT_EQ(qv::UpdateLanesOn, c.plots ? 0 : 1) << c.prompt;
    EXPECT_EQ(line->sent(), "") << c.prompt;
  }
}

}  // namespace
}  // namespace qvtest
