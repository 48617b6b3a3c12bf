#include "app/startup.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/config_file.h"
#include "app/datafile_selection.h"
#include "app/init_modem.h"
#include "app/main_loop.h"
#include "app/menu.h"
#include "app/program_exit.h"
#include "app/reconnect.h"
#include "database/config.h"
#include "database/datafile_lock.h"
#include "database/line_addresses.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "line/line.h"
#include "line/line_address.h"
#include "navigation/search_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "recognizers/prompts.h"
#include "recognizers/sector_display.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qv {

namespace {

constexpr int kGoOn = -1;

// A message where the program cannot go on; a key, then status 1.
int Fatal(const char* message) {
  ConWrite(message);
  WaitKey();
  return 1;
}

// Keys typed before the program was ready. Keys that do not come from a
// terminal (a file or a pipe) are a script for the run and are kept.
void DiscardWaitingKeys() {
  int fd = Con().InputFd();
  if (fd < 0 || !isatty(fd)) return;
  while (Con().KeyPressed()) Con().ReadKey();
}

// A game already under way: the first-prompt actions are skipped.
void GameUnderWay() {
  ICmdSent = 1;
  CurrSector = FinishSector;
  FinishSector = 0;
}

// The BBS shows a prompt on a carriage return. A character already waiting is
// shown and stored, not scanned.
void WakeTheBbs() {
  if (Port >= 0 && Port < kAsyncPorts && Async[Port].Buffer_Used == 0) Async_Pump(Port);
  if (Port >= 0 && Port < kAsyncPorts && Async[Port].Buffer_Used > 0) {
    AsyncReceive(&ModemData);
  } else {
    SendString("!");
  }
}

}  // namespace

bool EnsureDatabase() {
  if (Sectors.size() == static_cast<size_t>(NumSectors) + 1 && Sectora.size() == Sectors.size())
    return true;
  if (NumSectors < 1) NumSectors = 1000;
  if (!AllocateArrays()) return false;
  InitDatabaseRecords();
  return true;
}

bool OpenSessionLine() {
  if (Port >= 0 && Port < kAsyncPorts && Async[Port].Open_Flag) return true;
  std::string address = ChosenLineAddress();
  std::string error;
  LineAddress parts;
  const bool parsed = ParseLineAddress(address, &parts, &error);
  if (parsed && parts.kind == LineAddress::Kind::kSerial) {
    LineStaysUpOn = 1;
    return OpenSerialSession(parts.device, parts.baud, address);
  }
  // A network line may take long to answer: say what is under way.
  bool network =
      parsed && (parts.kind == LineAddress::Kind::kTelnet || parts.kind == LineAddress::Kind::kTcp);
  int x = Con().WhereX(), y = Con().WhereY();
  if (network) {
    ConPrintf("Connecting to %s... (ESC to give up)", address.c_str());
    Con().Flush();
  }
  std::unique_ptr<Line> line = OpenLine(address, Baud, &error);
  if (!line) {
    ConPrintf("\n%s\n", error.c_str());
    return false;
  }
  if (network) {
    Con().GotoXY(x, y);
    Con().ClrEol();
  }
  LineStaysUpOn = 0;
  if (Port < 0 || Port >= kAsyncPorts) Port = 0;
  return Async_OpenLine(Port, std::move(line), kLineRingEntries) != 0;
}

int StartUp(const ProgramArgs& args) {
  AnsiPrint("40m");
  ArgListAdr = args.program.c_str();
  RestartArgs = args.given;
  LineOverride = args.line;
  std::memset(ConfigNotes, 0, sizeof ConfigNotes);
  for (auto& o : Optimize) o = OPTIMIZE{};
  DiscardWaitingKeys();

  if (!LoadCFGdata()) BuildCFGdata(ArgListAdr);
  GetBbsData(args.data_file, ArgListAdr);
  if (!EnsureDatabase())
    return Fatal("\nInsufficient memory for the sector database.  Press any key to exit.\n");
  if (args.under_way)
    GameUnderWay();
  else
    AskToAnnounce();

  if (!AllocateScrollBuffer())
    return Fatal("\nInsufficient memory for scroll back buffer.  Press any key to exit.\n");

  HaltTurn = 0;
  MaxCol = 5;
  DisplayWidth = 15;
  AdjacentWidth = AdjacentWidthFor(NumSectors);
  std::srand(static_cast<unsigned>(GetClock().NowSeconds()));
  Time = static_cast<int32_t>(GetClock().NowSeconds());
  Command = '?';
  StartUpScreens();

  Con().ClrScr();
  if (!OpenSessionLine()) return Fatal("Press any key to exit.\n");
  WakeTheBbs();
  Con().GotoXY(1, kScreenRows);
  return kGoOn;
}

int RunSession(const ProgramArgs& args) {
  InstallTerminationHandlers();
  int status = StartUp(args);
  if (status != kGoOn) {
    UnlockDataFile();
    return status;
  }
  Reconnect offer;
  do {
    MainLoop();
    offer = OfferReconnect();
  } while (offer == Reconnect::kConnected);
  AnsiPrint("0m");
  if (TerminationRequested()) {
    ConWrite("\nQuorvane was asked to stop; saving and leaving the line up.\n");
  } else if (offer == Reconnect::kNotOffered) {
    ConWrite("\nConnection to the BBS closed.\n");
  }
  Con().Flush();
  ExitCode();
}

}  // namespace qv
