// The database filled from the ship computer: the full download through the
// interrogation mode (/k), the known-sector list with the unknown sectors
// examined one by one (/K, and after a scan), the port report alone (/r).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "automation/computer.h"
#include "automation/computer_text.h"
#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

void Put3(char* field, const char* value) {
  std::memcpy(field, value, 4);
}

bool ClassIs(int16_t n, const char* code) {
  return std::strcmp(Sectors[n].PortType, code) == 0;
}

void Save() {
  if (ReadOnlyOn) return;
  AnsiPrint("1;32m");
  ConWrite("\n\nDatabase being saved to disk file.  Please wait.\n\n");
  AnsiPrint("0m");
  DatabaseError error;
  if (SaveDataFile(&error)) return;
  AnsiPrint("1;31m");
  ConPrintf("\n%s\n", error.message.c_str());
  AnsiPrint("0m");
}

// A sector of the computer's lists is known: explored, and no longer merged.
void MarkKnown(int16_t n) {
  Sectors[n].Switch &= static_cast<uint8_t>(~MergedSw);
  if (!SubExploredOn) Sectors[n].Switch |= ExploredSw;
}

// Reads listing lines up to the interrogation prompt; false on ESC or a
// dropped line.
template <typename Each>
bool ReadToPrompt(Each each) {
  std::string line;
  for (;;) {
    switch (ReadListingLine(&line)) {
      case ListingRead::kPrompt:
        return true;
      case ListingRead::kFailed:
        return false;
      case ListingRead::kTooLong:
        break;
      case ListingRead::kLine:
        each(line);
        break;
    }
  }
}

// "I": every known sector's warps.
bool DownloadWarps() {
  SendString("I");
  AnsiPrint("0m");
  int16_t garbled = 0;
  const bool done = ReadToPrompt([&](const std::string& line) {
    WarpLine w;
    if (!ParseWarpLine(line, &w)) {
      ++garbled;
      return;
    }
    StoreWarps(w.sector, w.warps, w.count);
    MarkKnown(w.sector);
    if (ClassIs(w.sector, "une")) Put3(Sectors[w.sector].PortType, "emt");
  });
  if (garbled != 0) ConPrintf("\nDid not get warp: %d line(s) not understood.\n", garbled);
  return done;
}

// "R": every known port's quantities and percentages (and, with set_class,
// its class letters). A port the whole report leaves out has none now.
bool DownloadPorts(bool set_class) {
  SendString("R");
  AnsiPrint("0m");
  std::vector<bool> listed(static_cast<size_t>(NumSectors) + 1, false);
  const bool done = ReadToPrompt([&](const std::string& line) {
    PortLine p;
    if (!ParsePortLine(line, &p)) return;
    StorePortLine(p, set_class);
    listed[p.sector] = true;
  });
  if (!done) return false;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    if (listed[n]) continue;
    Put3(Sectors[n].Percentage, "   ");
    for (uint16_t& q : Sectora[n].Quantities) q = 0;
  }
  return true;
}

// The interrogation mode's prompt after its entry keys.
bool OpenInterrogation() {
  SendString(InterString);
  return ReadToPrompt([](const std::string&) {});
}

// Reads a sector number typed by the player: -1 for one outside 0..NumSectors
// (asked again), 0 for Enter alone, 0 or ESC.
int16_t AskSector() {
  if (!GetInputLine(SectorDigits())) return 0;
  if (InputLine[0] == '\0') return 0;
  const int n = std::atoi(InputLine);  // full width: 85536 is not 20000
  return n < 0 || n > NumSectors ? int16_t{-1} : static_cast<int16_t>(n);
}

void AskClassZero() {
  AnsiPrint("1;32m");
  while (LaneList[1] == 0 || LaneList[2] == 0) {
    ConWrite("\n\nEnter another class 0 sector number or press Enter when done.  ");
    const int16_t n = AskSector();
    if (n < 0) continue;
    if (n == 0) return;
    bool listed = false;
    for (int16_t p : LaneList) listed = listed || p == n;
    if (listed) continue;  // a port already in the list takes no second slot
    Put3(Sectors[n].PortType, "000");
    UpdateLanesOn = 1;
    if (LaneList[1] == 0) {
      LaneList[1] = n;
    } else {
      LaneList[2] = n;
      return;
    }
  }
}

void AskClassNine() {
  AnsiPrint("1;34m");
  if (LaneList[3] != 0) return;
  int16_t n;
  do {
    ConWrite("\n\nEnter the class 9 sector number or press enter if unknown.  ");
    n = AskSector();
  } while (n < 0);
  if (n == 0) return;
  Put3(Sectors[n].PortType, "999");
  UpdateLanesOn = 1;
  LaneList[3] = n;
}

void ConfirmLanePorts() {
  Put3(Sectors[1].PortType, "000");
  LaneList[0] = 1;
  AnsiPrint("1;37m");
  ConWrite("\n\nQuorvane knows about the following class 0 and 9 ports: \n");
  AnsiPrint("1;35m");
  for (int i = 0; i < 4; ++i) {
    const int16_t n = LaneList[i];
    if (!IsSector(n)) continue;
    Put3(Sectors[n].PortType, i < 3 ? "000" : "999");
    ConPrintf("\nSector %d is class %c.", n, Sectors[n].PortType[0]);
  }
  AskClassZero();
  AskClassNine();
  AnsiPrint("0m");
}

// The full download; false when it was cut short (the game may still be in
// the interrogation mode).
bool Download() {
  if (!OpenInterrogation() || !DownloadWarps() || !DownloadPorts(true)) return false;
  SendString("Q");
  ConfirmLanePorts();
  return true;
}

// ---- one sector at a time --------------------------------------------------

// A class 0 port found by examination: the two other class 0 slots stay in
// increasing order.
void AddClassZero(int16_t n) {
  for (int16_t p : LaneList)
    if (p == n) return;
  if (LaneList[1] != 0 && LaneList[1] < n) {
    LaneList[2] = n;
  } else {
    LaneList[2] = LaneList[1];
    LaneList[1] = n;
  }
  UpdateLanesOn = 1;
}

// The class letters from the report's rows: B where "Buying" comes before
// the next product (the prompt after the last); false on ESC.
bool ReadClassLetters(int16_t n) {
  static const char* const kNext[3] = {"Organics", "Equipment", "command"};
  char letters[4] = "SSS";
  for (int k = 0; k < 3; ++k) {
    const int16_t first = FirstOf("Buying", kNext[k]);
    if (first == 0) return false;
    letters[k] = first == 1 ? 'B' : 'S';
  }
  Put3(Sectors[n].PortType, letters);
  return true;
}

// The port report of sector n; false on ESC.
bool ExaminePort(int16_t n) {
  SendString("R");
  if (!WaitFor("What sector")) return false;
  TypeComputerSector(n);
  int16_t r = FirstOf("command", "Commerce report");
  if (r != 2) {
    if (r == 1) Put3(Sectors[n].PortType, "emt");
    return r == 1;
  }
  r = FirstOf("Stargate", ":");
  if (r == 1) {
    Put3(Sectors[n].PortType, "999");
    if (LaneList[3] != n) UpdateLanesOn = 1;
    LaneList[3] = n;
    return true;
  }
  if (r == 0) return false;
  r = FirstOf("Fuel Ore", "command");
  if (r == 1) return ReadClassLetters(n);
  if (r == 0) return false;
  Put3(Sectors[n].PortType, "000");
  AddClassZero(n);
  return true;
}

// The warps of sector n; false on ESC.
bool ExamineWarps(int16_t n) {
  SendString("I");
  if (!WaitFor("to examine")) return false;
  TypeComputerSector(n);
  const int16_t r = FirstOf("to sector(s) :", "ommand");
  if (r != 1) return r == 2;
  std::string line;
  if (ReadListingLine(&line) != ListingRead::kLine) return false;
  std::vector<int16_t> warps;
  if (!ParseSectorList(line, &warps) || warps.empty()) return true;
  if (warps.size() > static_cast<size_t>(MaxWarps)) warps.resize(MaxWarps);
  StoreWarps(n, warps.data(), static_cast<int16_t>(warps.size()));
  return true;
}

// Every twentieth sector: a save and a second in which ESC ends it.
bool PauseAfterTwenty() {
  Save();
  AnsiPrint("1;35m");
  ConWrite("\n\nPress ESC now to end interrogation.\n");
  Delay(1000);
  bool esc = false;
  int scan;
  while (Con().KeyPressed()) esc = ReadKeyFull(&scan) == key::kEsc || esc;
  if (esc) return false;
  AnsiPrint("1;33m");
  ConWrite("\nProceeding with interrogation.\n");
  return true;
}

// The sectors still waiting are forgotten, so that the next prompt does not
// start the examination again.
void DropQueue() {
  for (int16_t n = 1; n <= NumSectors; ++n)
    Sectors[n].Switch2 &= static_cast<uint8_t>(~ProcessedSw);
  ProcessedCount = 0;
}

// False when ESC (or the line) ended it.
bool ExamineProcessed() {
  int16_t done = 0;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    if (!(Sectors[n].Switch2 & ProcessedSw)) continue;
    if (!ExaminePort(n) || !ExamineWarps(n)) {
      DropQueue();
      return false;
    }
    Sectors[n].Switch &= static_cast<uint8_t>(~MergedSw);
    Sectors[n].Switch |= ExploredSw;
    if (ProcessedCount > 0) --ProcessedCount;
    AnsiPrint("1;32m");
    ConPrintf("\n%d sectors remaining to be processed.\n", ProcessedCount);
    if (++done % 20 == 0 && !PauseAfterTwenty()) {
      DropQueue();
      return false;
    }
  }
  ProcessedCount = 0;
  return true;
}

// /K: the explored sectors the computer lists; those without a port class
// yet are marked for examination. False when the list never came.
bool ListKnown() {
  SendString("C~K~E !");
  if (!WaitFor("following sectors:")) return false;
  std::vector<int16_t> sectors;
  ReadSectorList(&sectors);  // the computer's prompt ends it
  for (int16_t n : sectors) {
    MarkKnown(n);
    if (ClassIs(n, "une") && !(Sectors[n].Switch2 & ProcessedSw)) {
      Sectors[n].Switch2 |= ProcessedSw;
      ++ProcessedCount;
    }
  }
  return true;
}

}  // namespace

int16_t CraiMsg() {
  Con().ClrScr();
  Con().GotoXY(1, 15);
  AnsiPrint("1;36m");
  ConPrintf(
      "The /%c command uses the Computer Interrogation Mode of the Crai computer \n"
      "to retrieve information about the ports.  Sometimes a bug in Trade Wars will \n"
      "causes TW to abnormally terminate unless you have traded first. \n\n",
      Command);
  AnsiPrint("1;33m");
  ConWrite("Do you want to continue with this command? (y/n, Enter=yes) \n");
  AnsiPrint("1;37m");
  for (;;) {
    const int k = WaitKey();
    if (k == key::kEsc) return 0;
    const int c = k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k;
    if (c == 'y' || c == 'n' || c == '\r') {
      ConWrite(c == 'n' ? "n\n" : c == 'y' ? "y\n" : "\n");
      return c != 'n';
    }
  }
}

void Interrogate(int16_t mode) {
  if (mode == 1) {
    Download();
    return;
  }
  ExamineProcessed();
  AnsiPrint("0m");
  ConWrite("\nC");
}

// After ESC the game is left where it stands: keys sent blind could reach its
// main prompt as commands.
void SayStopped() {
  AnsiPrint("1;33m");
  ConWrite("\n\nInterrogation stopped; the game's computer may still be active.\n");
  AnsiPrint("0m");
}

void KnownSectors() {
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  Delay(500);
  ClearFlag();
  bool completed = false;
  if (Command == 'K') {
    if (!ListKnown()) return;
    completed = ExamineProcessed();
  } else {
    if (!CraiMsg()) {
      Command = 0;
      return;
    }
    SendString("C");
    if (!WaitFor("(?=Help)")) return;
    Delay(500);
    completed = Download();
  }
  Save();
  if (!completed) return SayStopped();
  if (LeaveComputer()) UpdateLanes();
}

void KnownPorts() {
  if (ComputerOn) {
    SendString("Q");
    ComputerOn = 0;
  }
  if (!CraiMsg()) return;
  SendString("C");
  if (!WaitFor("(?=Help)")) return;
  Delay(500);
  if (!OpenInterrogation() || !DownloadPorts(false)) return SayStopped();
  PortReportOn = 1;
  SendString("Q Q");
}

bool LeaveComputer() {
  SendString("Q");
  return WaitFor("Command ") && WaitFor("?=Help)");
}

}  // namespace qv
