#pragma once
// Fixture of the trading tests: the session fixture plus the trading state.
#include "automation/haggle.h"
#include "automation/trade.h"
#include "support/fixture.h"

namespace qvtest {

// Every program-wide value back to its start value, the trading state included.
inline void ResetTradeTestState() {
  ResetAllState();
  qv::ResetHaggleState();
  qv::ResetTradeState();
}

class TradeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qv::ResetHaggleState();
    qv::ResetTradeState();
  }
  void TearDown() override {
    SessionTest::TearDown();
    qv::ResetHaggleState();
    qv::ResetTradeState();
  }
  // A new scripted line (a drained one has closed).
  void NewLine() { line = InstallScriptedLine(); }
  // Fresh state and a fresh scripted line, for one case of a table.
  void Fresh() {
    ResetTradeTestState();
    line = InstallScriptedLine();
  }
};

}  // namespace qvtest
