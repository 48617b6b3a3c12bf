#include "recognizers/program_exit.h"

#include <cstdlib>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/operations.h"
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
  Con().Flush();
  if (catchers > 0) throw ProgramEnd{status};
  std::exit(status);
}

void ExitBody() {
  CloseCaptureFile();
  SaveData();
  SaveCFGdata();
  Async_Close(Port);
  ScrollBuffer = {};
  FreeDatabase();
}

void ExitCode() {
  ++Sessions;
  ExitBody();
  AnsiPrint("0m");
  EndProgram(0);
}

}  // namespace qv
