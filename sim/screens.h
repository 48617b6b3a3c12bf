#pragma once
// The game's screens as text. Each function renders one kind of screen from a
// plain view of what it shows, in the layout of the real game (with ANSI
// colour or without), so that tests can compare it with real captures. Lines
// end in CR LF; nothing here reads the game state.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/game.h"
#include "sim/text.h"

namespace qv::sim {

// ---- prompts -------------------------------------------------------------

// "Command [TL=00:00:00]:[1] (?=Help)? : " (no line end; the caller puts the
// blank line before it).
std::string CommandPrompt(const Style& st, const std::string& time_left, int sector);
// "Computer command [TL=00:00:00]:[1] (?=Help)? ".
std::string ComputerPrompt(const Style& st, const std::string& time_left, int sector);
// "<Info>", "<Re-Display>", "<Computer activated>" and the like.
std::string Heading(const Style& st, const std::string& text);

// ---- sector display ------------------------------------------------------

struct WarpView {
  int sector = 0;
  bool explored = false;
};

struct SectorView {
  int number = 0;
  std::string region;
  bool unexplored = false;  // "(unexplored)" after the region (scans, probes)
  std::string beacon;
  bool has_port = false;
  std::string port_name;
  int port_class = 0;
  std::vector<Planet> planets;
  int32_t fighters = 0;
  bool fighters_corp = false;
  std::string fighters_owner;  // another trader's fighters: the owner's name
  FighterMode fighter_mode = FighterMode::kDefensive;
  int navhaz = 0;
  bool show_warps = true;
  std::vector<WarpView> warps;
};

SectorView ViewOfSector(const Game& game, int sector);
std::string SectorDisplay(const SectorView& v, const Style& st);
// "Ports   : Sol, Class 0 (Special)" without the label, as version 1.03 or
// 2 writes it.
std::string PortLineText(const std::string& name, int port_class, const Style& st);

// ---- ship information ----------------------------------------------------

struct InfoView {
  std::string trader;  // rank and name
  int32_t experience = 0;
  int alignment = 0;
  std::string corp;  // "" when not in a corporation
  std::string ship_name;
  std::string ship_info;  // make, "Ported=", "Kills="
  int64_t built = 0;
  int turns_per_warp = 3;
  int sector = 0;
  int32_t turns = 0;
  int holds = 0;
  std::array<int32_t, 4> cargo{};
  int32_t fighters = 0;
  int32_t probes = 0;
  int32_t shields = 0;
  bool psychic_probe = false, holo = false, density = false, transwarp = false;
  int32_t credits = 0;
};

InfoView ViewOfInfo(const Game& game);
std::string InfoScreen(const InfoView& v, const Style& st);
// Rank titles by experience and alignment ("Private", "Menace 2nd Class").
std::string RankTitle(int32_t experience, int alignment);
// "Tolerant", "Neutral", "Crass", ...
std::string AlignmentWord(int alignment);
// "Total Holds    : 60 - Empty=60" without the label.
std::string HoldsText(int holds, const std::array<int32_t, 4>& cargo);

// ---- version ---------------------------------------------------------------

struct VersionView {
  int32_t days = 1;
  int32_t turns_per_day = 0;
  int sectors = 0;
  int stardock = 0;
  uint64_t seed = 0;
};
std::string VersionScreen(const VersionView& v, const Style& st);

// ---- deployed fighters -----------------------------------------------------

struct DeployedRow {
  int sector = 0;
  int32_t count = 0;
  bool corp = false;
  FighterMode mode = FighterMode::kDefensive;
  int32_t tolls = 0;
};

// The title, the blank line, the column headings and the underline.
std::string DeployedHeading(const Style& st);
std::string DeployedRowLine(const DeployedRow& r, const Style& st);
std::string DeployedTotalLine(int64_t fighters, int64_t tolls, const Style& st);
std::string NoFightersLine(const Style& st);
// 3 -> "3", 1000 -> "1T", 2500000 -> "2M".
std::string FighterCount(int64_t n);

// ---- course plots ----------------------------------------------------------

// "The shortest path (4 hops, 12 turns) from sector 50 to sector 157 is:"
// and the path, "50 > (538) > 157", wrapped before column 80.
std::string CourseText(const std::vector<WarpView>& path, int turns_per_warp, const Style& st);

// ---- ports -----------------------------------------------------------------

// The commerce report's table: headings, underline and one row per product.
std::string CommerceTable(const Port& port, const std::array<int32_t, 4>& cargo, const Style& st);

// ---- scans -------------------------------------------------------------------

struct DensityView {
  int sector = 0;
  bool known = false;
  int32_t density = 0;
  int warps = 0;
  int navhaz = 0;
  bool anomaly = false;
};

// "Relative Density Scan" and its rule.
std::string DensityHeading(const Style& st);
// "Sector ( 143) ==>              0  Warps : 3    NavHaz :     0%    Anom : No";
// version 1.03 stops after the warp count.
std::string DensityLine(const DensityView& v, const Style& st);

// ---- enemy fighters ---------------------------------------------------------

// "Your fighters: 30 vs. theirs: 5" and the line end.
std::string EncounterLine(int32_t yours, int32_t theirs, const Style& st);
// "Option? (A,D,I,P,Q,R,S,?) : " (no line end).
std::string EncounterOptions(const Style& st);

// ---- the computer's interrogation mode ----------------------------------------

// One line of the warp listing: the sector right-aligned in `width`
// columns, each warp in width + 1.
std::string CimWarpLine(int sector, const std::vector<int16_t>& warps, int width);
// One line of the port listing: the sector, then per product "-" when the
// port buys it, the quantity and the percentage ("   2 - 2520 100%   850 100%").
std::string CimPortLine(int sector, const Port& port, int width);

}  // namespace qv::sim
