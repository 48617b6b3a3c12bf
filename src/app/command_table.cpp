#include "app/command_table.h"

#include "app/config_file.h"
#include "app/datafile_selection.h"
#include "app/export_command.h"
#include "app/export_files.h"
#include "app/mapper_command.h"
#include "app/menu.h"
#include "app/merge_command.h"
#include "app/notes_commands.h"
#include "app/program_exit.h"
#include "app/shell_command.h"
#include "automation/computer.h"
#include "automation/goto.h"
#include "automation/planet_ops.h"
#include "automation/probe_launch.h"
#include "automation/steal.h"
#include "automation/trade.h"
#include "database/config.h"
#include "map/map_view.h"
#include "navigation/isolated.h"
#include "navigation/paths.h"
#include "navigation/search_engine.h"
#include "navigation/search_state.h"
#include "navigation/sector_reports.h"
#include "navigation/trading_pairs.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/screen_output.h"
#include "settings/options_screen.h"

namespace qv {

namespace {

// "/&": the next five of the last listing.
void NextFive() {
  if (PreCommand == 'a') {
    AdjacentSectors(InputSector, ContWarp);
  } else if (PreCommand == 'i') {
    Isolated(InputSector);
  } else {
    PreRecursive(InputSector);
  }
}

void Search() {
  PreRecursive(InputSector);
}

void CrossTradingPairs() {
  Depth = 0;
  PreRecursive(InputSector);
}

void OldMenuKey() {
  ConWrite(
      "\n/? is now used to display the menu.\nThe commands are documentated the "
      "command.txt file.\n\n");
}

constexpr CommandRow kCommands[] = {
    // letter, operation, menu text, advanced, keeps the bottom line
    {'a', [] { AdjacentSectors(InputSector, ContWarp); }, "Display Adjacent sectors", false, false},
    {'&', NextFive, "Display next five sectors for *", false, false},
    {'b', EditDataBaseNotes, "Enter/edit Bbs file notes", false, false},
    {'B', [] { BuyHeist(InputSector); }, "Buy for and/or sell from planet", true, false},
    {'c', EditConfigNotes, "Enter/edit Configuration notes", false, false},
    {'C', [] { Colonize(InputSector); }, "Colonize planet", true, false},
    {'d', [] { PreDestinationRecursive(InputSector); }, "Display Destination path", false, false},
    {'D', ShellDOS, "Shell to DOS", true, false},
    {'e', [] { PreExploreRecursive(InputSector); }, "Explore closest unexplored sector", false,
     true},
    {'E', EtherProbeCommand, "Launch Ether probe", true, true},
    {'f', PreFighterRecursive, "Display Fighter hops and paths", true, false},
    {'F', DeployFighterCommand, "Deploy Fighter(s)", true, true},
    {'g', [] { GoToCommand(InputSector); }, "Go to and deploy/trade/scan", true, false},
    {'G', GraphStart, "Display Graphical view ", true, false},
    {'h', [] { Hauling(InputSector); }, "Haul from planet to planet", true, false},
    {'H', [] { BuyHeist(InputSector); }, "Heist product for planet", true, false},
    {'i', [] { Isolated(InputSector); }, "Display Isolated sectors *", false, false},
    {'I', [] { DeeplyIsolated(InputSector); }, "Show deeply Isolated sectors", true, false},
    {'k', KnownSectors, "Get Known database info using CIM", false, true},
    {'K', KnownSectors, "Get Known database info without CIM", false, false},
    {'l', Search, "Locate enemy forces *", true, false},
    {'L', LevelPopulation, "Lower population Levels", true, true},
    {kEmptyMenuSlot, nullptr, "", true, false},
    {'M', MergeData, "Merge another traders database", true, false},
    {'n', [] { Notations(InputSector); }, "Enter Notation characters", false, false},
    {'N', SearchNotations, "Search for Notation characters", false, false},
    {'o', RunTimeOptions, "Change run time Options", true, false},
    {'O', Search, "Display Oneway outgoing warps *", true, false},
    {'p', [] { PortSectors(InputSector); }, "Display specific Port sectors *", false, false},
    {'P', [] { PurchaseShields(InputSector); }, "Purchase Planetary shields", true, false},
    {'q', [] { ExitCode(); }, "Quit Quorvane but not TW", false, false},
    {'Q', [] { QuashMines(InputSector); }, "Quash mines with disruptors", true, true},
    {'r', KnownPorts, "Record product percentage/quantity", false, false},
    {'R', AutoRob, "Initiate Rob credits cycle", true, false},
    {'s', [] { AutoSteal(InputSector); }, "Initiate Sell/Steal cycle", true, false},
    {'S', [] { AutoSteal(InputSector); }, "Sell/Steal, steal least expensive", true, false},
    {'t', [] { AutoTrade(InputSector); }, "Initiate Trade, buy most expensive", false, false},
    {'T', [] { AutoTrade(InputSector); }, "Initiate Trade, buy least expensive", false, false},
    {'u', Search, "Display Unexplored sectors *", false, false},
    {'U', [] { MapUniverse(InputSector, ArgListAdr); }, "Activate Universe mapping feature", true,
     false},
    {'w', [] { WarpInfoDisplay(InputSector); }, "Display Warp information", false, false},
    {'V', [] { OfflineFiles(InputSector); }, "Create twView and/or twassist files", true, false},
    {'x', CrossTradingPairs, "Display cross trading pairs *", false, false},
    {'X', [] { SpecializedPrompt(InputSector); }, "Display specialized trading pairs *", true,
     false},
    {'?', DisplayMenu, "Display this menu of commands", false, false},
    {'Z', ZipBbsFile, "Zip to new BBS database file", true, false},
    // Not in the menu.
    {'+', [] { AdjustFactor(+1); }, nullptr, false, false},
    {'-', [] { AdjustFactor(-1); }, nullptr, false, false},
    {'/', [] { SendString("!"); }, nullptr, false, true},
    {'m', OldMenuKey, nullptr, false, false},
    {'J', ExportDatabase, nullptr, false, false},
};

}  // namespace

std::span<const CommandRow> CommandTable() {
  return kCommands;
}

const CommandRow* FindCommand(char letter) {
  const auto key = static_cast<unsigned char>(letter);
  if (key == kEmptyMenuSlot) return nullptr;
  for (const CommandRow& row : kCommands)
    if (row.letter == key) return &row;
  return nullptr;
}

}  // namespace qv
