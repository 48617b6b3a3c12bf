#include "app/program_state.h"

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/trigger_actions.h"
#include "automation/goto.h"
#include "automation/haggle.h"
#include "automation/planet_ops.h"
#include "automation/probe_launch.h"
#include "automation/steal.h"
#include "automation/trade.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "map/map_view.h"
#include "navigation/search_state.h"
#include "platform/termination.h"
#include "recognizers/prompts.h"
#include "recognizers/sector_display.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "session/triggers.h"

namespace qv {

void ResetProgramState() {
  ResetConfigState();
  ResetDataFileState();
  ResetDataFileLockState();
  Async_Init();
  ResetDatabaseState();
  ResetGameState();
  ResetPrimitivesState();
  ResetScrollbackState();
  ResetRunOptions();
  ResetSearchState();
  ResetTriggerState();
  InstallTriggerActions();
  ResetSectorDisplayState();
  LeaveUnsavedOn = 0;
  AnnounceOn = 0;
  LineStaysUpOn = 0;
  SendSlashOn = 0;
  LastSector = 0;
  ArgListAdr = "quorvane";
  RestartArgs.clear();
  ResetHaggleState();
  ResetTradeState();
  ResetGoToState();
  ResetStealState();
  ResetMapState();
  ResetTermination();
  ResetPlanetState();
  ResetProbeState();
}

}  // namespace qv
