#include "app/program_exit.h"

#include <cstdlib>

#include "app/config_file.h"
#include "app/datafile_selection.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qv {

namespace {
int catchers = 0;
}  // namespace

ProgramEndCatcher::ProgramEndCatcher() {
  ++catchers;
}
ProgramEndCatcher::~ProgramEndCatcher() {
  --catchers;
}

void EndProgram(int status) {
  CloseCaptureFile();
  UnlockDataFile();
  Con().Flush();
  if (catchers > 0) throw ProgramEnd{status};
  std::exit(status);
}

bool SaveSession() {
  if (ReadOnlyOn) {
    SaveData();  // says that nothing is saved
    return true;
  }
  bool saved = SaveData() == 1;
  return SaveCFGdata() == 1 && saved;
}

bool ExitBody() {
  CloseCaptureFile();
  bool saved = SaveSession();
  UnlockDataFile();
  Async_ReleaseLine(Port);
  ScrollBuffer = {};
  FreeDatabase();
  return saved;
}

void ExitCode() {
  ++Sessions;
  bool saved = ExitBody();
  AnsiPrint("0m");
  if (!saved) {
    // The reason is on the screen; the player must see it before it goes.
    ConWrite("\nPress any key to exit.\n");
    WaitKey();
    EndProgram(1);
  }
  EndProgram(0);
}

}  // namespace qv
