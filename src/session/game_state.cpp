#include "session/game_state.h"

#include <cstring>

namespace qv {

void ResetGameState() {
  CurrSector = FinishSector = Experience = Alignment = 0;
  std::strcpy(CurrProduct, "unknown");
  CurrHolds = ProbeOn = TransWarpOn = HoloScanOn = DensityScanOn = 0;
  TWVersion = 200;
  RunDay = 0;
  SendEnterValue = 200;
  QuitChar = 'Q';
  ComputerOn = HoloScanActiveOn = ProcessedCount = 0;
  AutoGoOn = AutoExploreOn = AutoLaunchOn = 0;
  TradePortOn = UnexploredCount = HopToSector = 0;
  LaneList[0] = 1;
  LaneList[1] = LaneList[2] = LaneList[3] = 0;
  UpdateLanesOn = 0;
  Command = '?';
  InputSector = DestSector = 0;
  Factor = 15;
  Segment = 0;
}

}  // namespace qv

namespace qv {

void ResetSharedFlags() {
  SendSlashOn = ICmdSent = ZipFileOn = OnPlanetNumber = PortReportOn = MapRoot = 0;
  LastSector = ContWarp = 0;
  PreCommand = 0;
  Depth = 0;
  MaxCol = 5;
  DisplayWidth = 15;
  AdjacentWidth = 4;
  AlertCount = 0;
  InstructionsOn = 1;
  AdvancedOn = 0;
  ArgListAdr = "quorvane";
  RestartArgs.clear();
  std::memset(ConfigNotes, 0, sizeof ConfigNotes);
  Time = 0;
}

}  // namespace qv
