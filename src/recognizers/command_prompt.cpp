// CommandFcn: every "Command " prompt. The first one runs the opening
// dialogue; later ones finish scans and probe launches.
#include <cstring>

#include "database/datafile.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "recognizers/deployed_fighters.h"
#include "recognizers/prompts.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

// The lane ends from the database: the first three class 0 ports, the class 9 port.
void RebuildLaneList() {
  int next_zero = 0;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    if (std::strcmp(Sectors[n].PortType, "000") == 0 && next_zero < 3) {
      if (LaneList[next_zero] != n) {
        LaneList[next_zero] = n;
        UpdateLanesOn = 1;
      }
      ++next_zero;
    } else if (std::strcmp(Sectors[n].PortType, "999") == 0 && LaneList[3] != n) {
      LaneList[3] = n;
      UpdateLanesOn = 1;
    }
  }
}

int16_t BustedCount() {
  int16_t count = 0;
  for (int16_t n = 1; n <= NumSectors; ++n)
    if (Sectors[n].Switch & BustedSw) ++count;
  return count;
}

// "V": the version and the game day. A game that is not 1.03 is known by
// "running" coming first; that word is then gone, so the day follows " for".
void ReadVersion() {
  SendString("V");
  WaitFor("Ver#");
  if (LookFor("1.03", "running")) {
    TWVersion = 103;
    if (WaitFor("running for")) GetNumber(&RunDay);
  } else {
    TWVersion = 200;
    if (WaitFor(" for")) GetNumber(&RunDay);
  }
}

void ReportBusted(int16_t busted) {
  Con().ClrScr();
  AnsiPrint("1;32m");
  if (RunDay % 14 != 0) {
    ConPrintf("\n\nThere are %d 'busted at' port(s) waiting %d more day(s) to clear infractions.\n",
              busted, 14 - RunDay % 14);
    return;
  }
  for (int16_t n = 1; n <= NumSectors; ++n) Sectors[n].Switch &= static_cast<uint8_t>(~BustedSw);
  ConWrite("\n\nAll ports have been cleared of busted infractions.\n");
}

void OpeningDialogue() {
  AnsiPrint("0m");
  if (ACmdSent == 0 && AnnounceOn) {
    SendString("CA");
    SendStringFast(AMessage);
    SendString("!YQ");
  }
  ++ACmdSent;
  SendString("G");
  // A game with no fighters out may print only this sentence, without the list.
  if (LookFor("Deployed  Fighter", "No fighters deployed")) DeployedFcn();
  RebuildLaneList();
  if (PromptActions.update_lanes != nullptr) PromptActions.update_lanes();
  int16_t busted = BustedCount();
  ReadVersion();
  if (WaitFor("(?=Help)") && busted != 0) ReportBusted(busted);
  if (!ZipFileOn) SendString("I");
  ICmdSent = 1;
}

// The one-second window in which ESC stops the probe launching.
void ContinueLaunching() {
  AnsiPrint("1;37m");
  ConWrite("\n\nPress ESC now to halt lauching of E-probes\n\n");
  AnsiPrint("0m");
  Delay(1000);
  // The console's keys, not those held for the main loop.
  int scan;
  if (Con().KeyPressed() && ReadKeyFull(&scan) == 27) {
    AutoLaunchOn = 0;
    return;
  }
  while (Con().KeyPressed()) ReadKeyFull(&scan);
  WaitFor("?=Help)");
  if (PromptActions.launch_probe != nullptr) PromptActions.launch_probe(InputSector);
}

void LaterPrompt() {
  if (HoloScanActiveOn) HoloScanActiveOn = 0;
  if (ProcessedCount > 0) {
    SendString("C");
    if (PromptActions.interrogate != nullptr) PromptActions.interrogate(0);
    SendString("Q");
    WaitFor("Command");
  }
  if (AutoLaunchOn) ContinueLaunching();
}

}  // namespace

void AskToAnnounce() {
  AnnounceOn = 0;
  if (ACmdSent != 0 || ReadOnlyOn) return;
  Con().ClrScr();
  Con().GotoXY(1, 8);
  AnsiPrint("1;36m");
  ConWrite("Quorvane can post this announcement on the BBS, in your name, at the\n");
  ConWrite("game's first prompt:\n\n  ");
  AnsiPrint("1;37m");
  ConWrite(AMessage);
  AnsiPrint("1;33m");
  ConWrite("\n\nPost it? (y/N) ");
  const int k = WaitKey();
  AnnounceOn = k == 'y' || k == 'Y';
  ConWrite(AnnounceOn ? "Yes\n" : "No\n");
  AnsiPrint("0m");
  if (!AnnounceOn) ACmdSent = 1;
}

void CommandFcn() {
  if (ICmdSent == 0)
    OpeningDialogue();
  else
    LaterPrompt();
  if (TWVersion == 200) {
    SendEnterValue = 600;
    QuitChar = 'Q';
  } else {
    QuitChar = 'L';  // version 1.03 leaves its planet and citadel menus with L
  }
}

}  // namespace qv
