#pragma once
// Base fixture: fresh program-wide state, a test clock, a recording console
// and a scripted line on port 0, all put back afterwards.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/recording_console.h"
#include "support/scripted_line.h"

namespace qvtest {

// Puts every subsystem's program-wide state back to its start values.
void ResetAllState();

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh database of n sectors, every record in its new state.
  void MakeDatabase(int16_t n = 1000);

  qv::TestClock clock;
  RecordingConsole console;
  ScriptedLine* line = nullptr;
};

}  // namespace qvtest
