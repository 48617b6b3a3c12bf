#include "app/datafile_selection.h"

#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/program_exit.h"
#include "database/config.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "database/selection.h"
#include "database/zerodata.h"
#include "navigation/search_state.h"
#include "platform/console.h"
#include "recognizers/prompts.h"
#include "recognizers/sector_display.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"

namespace qv {

namespace {

void ShowSelectionScreen() {
  Con().GotoXY(26, 1);
  AnsiPrint("1;33;40m");
  ConWrite("Quorvane");
  AnsiPrint("1;31;40m");
  if (HugeOn) {
    Con().GotoXY(16, 2);
    ConPrintf("Large Universe Version of Release %d.%d", MajorRel, MinorRel);
  } else {
    Con().GotoXY(29, 2);
    ConPrintf("Release %d.%d", MajorRel, MinorRel);
  }
  AnsiPrint("0m");
  for (int i = 0; i < 15; ++i) {
    for (int half = 0; half < 2; ++half) {
      int entry = i + 15 * half;
      Con().GotoXY(half ? 53 : 10, i + 7);
      AnsiPrint("1;32m");
      ConPrintf("%2d  ", entry + 1);
      AnsiPrint("1;35m");
      ConPrintf("%s", FileNames[entry]);
    }
  }
}

// With no entry in use there is nothing to choose: say how to make one.
void SayWhenNoDataFiles() {
  for (const auto& name : FileNames)
    if (EntryInUse(name)) return;
  Con().GotoXY(1, 22);
  AnsiPrint("1;31m");
  ConWrite("No data files yet: press Enter, then add one in the setup program and save.");
  Con().ClrEol();
}

// The entry's name cannot be used as a data file: say why.
bool RefusedName(int16_t file_num) {
  std::string problem = DataFileNameProblem(FileNames[file_num - 1]);
  if (problem.empty()) return false;
  Con().GotoXY(1, 21);
  AnsiPrint("1;31m");
  ConPrintf("Data file \"%s\" cannot be used: %s.", FileNames[file_num - 1], problem.c_str());
  Con().ClrEol();
  return true;
}

// The selection question until a usable number comes; ESC ends the program.
int16_t AskFileNumber() {
  for (;;) {
    Con().GotoXY(1, 23);
    AnsiPrint("1;33m");
    ConPrintf("Enter number (1-%d) of data filename to use for this game.\n", kMaxDataFiles);
    ConWrite("\nPress Enter to change the configuration options or specify a new filename(s).");
    AnsiPrint("1;37m");
    if (!GetInputLine(2)) EndProgram(1);
    int16_t n = qv::atoi(InputLine);
    if (n < 0 || n > kMaxDataFiles) continue;
    if (n == 0) return 0;
    if (!EntryInUse(FileNames[n - 1]) || RefusedName(n)) continue;
    return n;
  }
}

// The size question until a size from 1000 to MaxSectors comes; ESC ends the
// program.
int16_t AskUniverseSize() {
  for (;;) {
    Con().GotoXY(1, 22);
    AnsiPrint("1;33m");
    ConPrintf("How many sectors (1000 - %d) are in this TW universe? (Enter=1000)\n", MaxSectors);
    AnsiPrint("1;37m");
    if (!GetInputLine(5)) EndProgram(1);
    const int n = InputLine[0] == '\0' ? 1000 : std::atoi(InputLine);
    if (n >= 1000 && n <= MaxSectors) return static_cast<int16_t>(n);
  }
}

[[noreturn]] void SayAndEnd(const char* color, const std::string& text) {
  AnsiPrint(color);
  ConWrite(text);
  AnsiPrint("1;37m");
  ConWrite("\n\nPress any key to exit.\n");
  WaitKey();
  EndProgram(1);
}

// A universe that does not fit this run.
[[noreturn]] void RefuseAndEnd(const DatabaseError& error) {
  ConWrite("\n" + error.message + "\n");
  ConWrite("Press any key to exit.\n");
  WaitKey();
  EndProgram(1);
}

// A data file that cannot be loaded; a bad warp ends with status 3.
[[noreturn]] void LoadFailureEnds(const DatabaseError& error) {
  if (error.kind == DatabaseError::Kind::kMemory) RefuseAndEnd(error);
  const bool bad_warp = error.kind == DatabaseError::Kind::kBadWarp;
  AnsiPrint("1;31m");
  if (bad_warp)
    ConWrite(error.message + "  Press any key to exit program.");
  else
    ConWrite("\n" + error.message + "  Press any key to exit.\n");
  AnsiPrint("0m");
  WaitKey();
  EndProgram(bad_warp ? 3 : 1);
}

// Before another data file is loaded: every sector number of the universe
// being left (the player's, the commands', the searches', the automation's),
// the trade memory of its ports, and the values its file carried, so that
// none of them reaches into the next universe.
void ForgetUniverse() {
  CurrSector = FinishSector = 0;
  InputSector = DestSector = LastSector = HopToSector = 0;
  TradePortOn = UnexploredCount = 0;
  HoloScanActiveOn = ProcessedCount = 0;
  AutoGoOn = AutoExploreOn = AutoLaunchOn = 0;
  LaneList[0] = 1;
  LaneList[1] = LaneList[2] = LaneList[3] = 0;
  UpdateLanesOn = 0;
  PortReportOn = 0;
  ResetSearchState();
  ResetSectorDisplayState();
  for (auto& o : Optimize) o = OPTIMIZE{};
  LastOptimize = 0;
  ResetDataFileValues();
}

// Another Quorvane holds the data file: the player opens it read-only or
// leaves. A lock that cannot be taken here (a directory without write
// permission) is no reason to stop; the saves say their own failures.
void ClaimDataFile() {
  ReadOnlyOn = 0;
  pid_t holder = 0;
  std::string problem;
  if (LockDataFile(PathName, &holder, &problem) != LockResult::kInUse) return;
  Con().ClrScr();
  Con().GotoXY(1, 10);
  AnsiPrint("1;31m");
  ConPrintf("Data file %s is in use by another Quorvane", PathName);
  if (holder > 0) ConPrintf(" (process %d)", static_cast<int>(holder));
  ConWrite(".\nWhen both save, each overwrites what the other has found.\n");
  AnsiPrint("1;33m");
  ConWrite("\nOpen it (R)ead-only, saving nothing, or (L)eave? ");
  for (;;) {
    int k = WaitKey();
    if (k == 'r' || k == 'R') break;
    if (k == 'l' || k == 'L' || k == key::kEsc) {
      ConWrite("Leave\n");
      AnsiPrint("0m");
      EndProgram(1);
    }
  }
  ConWrite("Read-only\n");
  AnsiPrint("0m");
  ReadOnlyOn = 1;
}

}  // namespace

void GetBbsData(int16_t FileNumIn, const char* ArgList) {
  FileNum = FileNumIn;
  Con().ClrScr();
  bool direct = FileNum >= 1 && FileNum <= kMaxDataFiles && EntryInUse(FileNames[FileNum - 1]) &&
                !RefusedName(FileNum);
  if (!direct) {
    ShowSelectionScreen();
    SayWhenNoDataFiles();
    FileNum = AskFileNumber();
    if (FileNum == 0) {
      BuildCFGdata(ArgList);  // does not return
      return;
    }
  }
  DatabaseError error;
  if (!SelectDataFile(FileNum, &error)) SayAndEnd("1;31m", "\n" + error.message);
  ClaimDataFile();
  switch (LoadDataFile(&error)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      ZeroData();
      if (!ReadOnlyOn && !SaveData())
        SayAndEnd("1;31m", "\nUnable to open file for output.  Try another filename.");
      break;
    case ReadResult::kError:
      LoadFailureEnds(error);
  }
  // Read-only writes no file of its own: the capture is the other run's too.
  if (ReadOnlyOn)
    CloseCaptureFile();
  else if (!OpenCaptureForDataFile(&error))
    SayAndEnd("1;35m", "\n" + error.message);
}

void ZipBbsFile() {
  SaveData();
  UnlockDataFile();
  FreeDatabase();
  ForgetUniverse();
  GetBbsData(0, ArgListAdr);
  AskToAnnounce();
  AdjacentWidth = AdjacentWidthFor(NumSectors);
  Con().ClrScr();
  ZipFileOn = 1;
  ICmdSent = 0;
  // The player is where the new file says, as in a game already under way.
  CurrSector = FinishSector;
  FinishSector = 0;
}

void ZeroData() {
  MaxSectors = ComputeMaxSectors();
  Con().ClrScr();
  Con().GotoXY(1, 12);
  AnsiPrint("1;36m");
  ConWrite("The normal Trade Wars universe consists of 1000 sectors.");
  AnsiPrint("1;32m");
  ConWrite("\nOnce entered, the only way to change the number of sectors in the \n");
  ConWrite("universe is to erase the BBS data file and then reinitialize a newly \n");
  ConWrite("created file with the /k command. \n");
  if (MaxSectors < SectorCeiling()) {
    AnsiPrint("1;35m");
    ConWrite("\nRead the INSUFFICIENT MEMORY secton of the README.TXT file to \n");
    ConWrite("make more memory available to handle a larger universe.\n");
  }
  DatabaseError error;
  if (!MakeEmptyDatabase(AskUniverseSize(), &error)) RefuseAndEnd(error);
  Con().GotoXY(1, 23);
  AnsiPrint("1;34m");
  ConWrite("Database initialize to empty");
  Con().ClrEol();
}

int16_t SaveData() {
  if (ReadOnlyOn) {
    AnsiPrint("1;33m");
    ConPrintf("\n\nData file %s was opened read-only: nothing is saved.\n\n", PathName);
    AnsiPrint("0m");
    return 0;
  }
  AnsiPrint("1;32m");
  ConWrite("\n\nDatabase being saved to disk file.  Please wait.\n\n");
  AnsiPrint("0m");
  DatabaseError error;
  if (SaveDataFile(&error)) return 1;
  AnsiPrint("1;31m");
  ConPrintf("\n%s\n", error.message.c_str());
  AnsiPrint("0m");
  return 0;
}

}  // namespace qv
