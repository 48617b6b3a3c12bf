#include "support/fixture.h"

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "navigation/search_state.h"
#include "recognizers/sector_display.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "session/triggers.h"
#include "settings/run_options.h"

namespace qvtest {

void ResetAllState() {
  qv::ResetConfigState();
  qv::ResetDataFileState();
  qv::Async_Init();
  qv::ResetDatabaseState();
  qv::ResetGameState();
  qv::ResetSharedFlags();
  qv::ResetPrimitivesState();
  qv::ResetScrollbackState();
  qv::ResetRunOptions();
  qv::ResetSearchState();
  qv::ResetTriggerState();
  qv::ResetSectorDisplayState();
}

void SessionTest::SetUp() {
  ResetAllState();
  qv::SetClock(&clock);
  qv::SetConsole(&console);
  line = InstallScriptedLine();
}

void SessionTest::TearDown() {
  qv::Async_Init();
  qv::SetConsole(nullptr);
  qv::SetClock(nullptr);
  ResetAllState();
}

void SessionTest::MakeDatabase(int16_t n) {
  qv::NumSectors = n;
  ASSERT_TRUE(qv::AllocateArrays());
  qv::InitDatabaseRecords();
}

}  // namespace qvtest
