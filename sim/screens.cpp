/*
 * Turns game data into terminal text in two stages. ViewOfSector and ViewOfInfo copy what a screen
 * needs out of a Game into plain view structs, and the rendering functions build a string from
 * such a view or from direct arguments. Nothing is written to a terminal or kept between calls, so
 * callers may render in whatever order they like. The Style passed along decides whether line ends
 * carry escape codes and, through old(), which version's wording is used. Colour and intensity
 * carry over from one piece of a string to the next, so the order of the pieces matters.
 */
#include "sim/screens.h"

#include <algorithm>
#include <cstdio>

namespace qv::sim {

namespace {

// Line ends: the sector display erases to the end of the line first, the
// other screens reset the colour between CR and LF, as the real game does.
std::string SectorEol(const Style& st) {
  // Erasing before the reset clears whatever an earlier, longer line left on the rest of the row.
  // Without colour the result is the same bare CR LF that Eol gives.
  return st.ansi ? "\x1b[K\x1b[m\r\n" : "\r\n";
}
std::string Eol(const Style& st) {
  return st.ansi ? "\r\x1b[0m\n" : "\r\n";
}

// Renders one number through a printf format, which must hold exactly one lld conversion because
// the argument is passed as long long. The buffer keeps at most 63 characters; the widest field
// used below is 35, so nothing is cut.
std::string Format(const char* fmt, long long a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

// Shared body of the two prompts, which differ in the leading word and in the tail. The last code
// sent is 0;35 with no reset after it, so the tail and the key echoed behind it keep that colour
// until another code arrives.
std::string Prompt(const Style& st, const char* word, const std::string& tl, int sector,
                   const char* tail) {
  std::string s = Sgr(st, "35m") + word + " [" + Sgr(st, "1;33m") + "TL" + Sgr(st, "0;33m") + "=" +
                  Sgr(st, "1m") + tl + Sgr(st, "0;35m") + "]" + Sgr(st, "1;37m") + ":" +
                  Sgr(st, "0;35m") + "[" + Sgr(st, "1;36m") + std::to_string(sector) +
                  Sgr(st, "0;35m") + "] (" + Sgr(st, "1;33m") + "?=Help" + Sgr(st, "0;35m") + ")" +
                  tail;
  return s;
}

// "Sector  : " style labels of the sector display.
std::string Label(const Style& st, const char* label) {
  // Leaves bold on after the colon. A value that should appear in normal intensity has to send 22m
  // itself, as the beacon and port lines do.
  return Sgr(st, "32m") + Sgr(st, "1m") + label + Sgr(st, "33m") + ": ";
}

// One warp of the warp line; *bold tracks the intensity the line is in, so
// that a code is only sent when it changes something (as the real game does).
std::string WarpText(const WarpView& w, const Style& st, bool* bold) {
  std::string n = std::to_string(w.sector);
  // The old version has no mark for unexplored sectors, so there each warp takes this branch
  // whatever its explored flag says.
  if (st.old() || w.explored) {
    *bold = true;
    return Sgr(st, "36m") + Sgr(st, "1m") + n;
  }
  // Only the 22m before the opening parenthesis depends on *bold. For warps 5 (explored), 7 and 9
  // (both unexplored), 7 sends it because 5 left the line bold, and 9 omits it because 7 ended in
  // normal intensity.
  std::string s = Sgr(st, "35m") + (*bold ? Sgr(st, "22m") : "") + "(" + Sgr(st, "31m") +
                  Sgr(st, "1m") + n + Sgr(st, "35m") + Sgr(st, "22m") + ")";
  *bold = false;
  return s;
}

// Falls back to "Defensive" for a value outside the enumerators. That can matter because
// ViewOfSector casts an enemy's stored mode to FighterMode without a range check.
const char* ModeName(FighterMode m) {
  switch (m) {
    case FighterMode::kOffensive:
      return "Offensive";
    case FighterMode::kToll:
      return "Toll";
    case FighterMode::kDefensive:
      break;
  }
  return "Defensive";
}

}  // namespace

// ---- prompts -------------------------------------------------------------

std::string CommandPrompt(const Style& st, const std::string& tl, int sector) {
  return Prompt(st, "Command", tl, sector, "? : ");
}

std::string ComputerPrompt(const Style& st, const std::string& tl, int sector) {
  return Prompt(st, "Computer command", tl, sector, "? ");
}

std::string Heading(const Style& st, const std::string& text) {
  return Sgr(st, "1;35m") + text + Eol(st);
}

// ---- sector display ------------------------------------------------------

SectorView ViewOfSector(const Game& game, int sector) {
  // Gathers one sector's display data from the universe, which holds the fixed layout, and from
  // the game state, which holds the fighters. The heading's unexplored flag comes from Explored,
  // while the brackets around warps come from Known.
  const Universe& u = game.universe();
  const Sector& s = u.at(sector);
  SectorView v;
  v.number = sector;
  v.region = u.RegionName(sector);
  v.unexplored = !game.Explored(sector);
  v.beacon = s.beacon;
  v.has_port = s.port.exists();
  v.port_name = s.port.name;
  v.port_class = s.port.port_class;
  v.planets = s.planets;
  // The fighter maps are keyed by int16_t, so the sector number is narrowed for the lookup. When
  // there is no entry the view keeps its default of 0 fighters and SectorDisplay leaves the line
  // out.
  auto it = game.state().fighters.find(static_cast<int16_t>(sector));
  if (it != game.state().fighters.end()) {
    v.fighters = it->second.count;
    v.fighters_corp = it->second.corp;
    v.fighter_mode = it->second.mode;
  }
  // Looked up after the player's own fighters, so an enemy entry replaces their count and mode.
  // The owner's name set here also takes precedence over fighters_corp when the line is drawn.
  auto enemy = game.state().enemies.find(static_cast<int16_t>(sector));
  if (enemy != game.state().enemies.end()) {
    v.fighters = enemy->second.count;
    v.fighters_owner = enemy->second.owner;
    v.fighter_mode = static_cast<FighterMode>(enemy->second.mode);
  }
  v.navhaz = s.navhaz;
  for (int w : s.warps) v.warps.push_back({w, game.Known(w)});
  return v;
}

// Classes 9 and 0 are answered first, so ClassLetters is asked only about the other classes. The
// old version drops the letters, and for class 9 it also drops "(Special)", leaving "Class 9
// (StarDock)".
std::string PortLineText(const std::string& name, int port_class, const Style& st) {
  std::string s = name + ", Class " + std::to_string(port_class);
  if (port_class == 9) return s + (st.old() ? " (StarDock)" : " (Special) (StarDock)");
  if (port_class == 0) return s + " (Special)";
  if (st.old()) return s;
  return s + " (" + ClassLetters(port_class) + ")";
}

std::string SectorDisplay(const SectorView& v, const Style& st) {
  // Uses the erasing line end throughout. Optional lines appear only when there is something to
  // show, so an empty beacon, no port, no planets, 0 fighters or 0 navhaz simply shortens the
  // display.
  std::string eol = SectorEol(st);
  std::string out = Label(st, "Sector  ") + Sgr(st, "36m") + std::to_string(v.number) + " " +
                    Sgr(st, "32m") + Sgr(st, "22m") + "in " + Sgr(st, "34m") + v.region +
                    (v.unexplored ? " (unexplored)" : "") + "." + eol;
  if (!v.beacon.empty()) {
    out += Label(st, "Beacon  ") + Sgr(st, "31m") + Sgr(st, "22m") + v.beacon + eol;
  }
  if (v.has_port) {
    out += Label(st, "Ports   ") + Sgr(st, "36m") + Sgr(st, "22m") +
           PortLineText(v.port_name, v.port_class, st) + eol;
  }
  for (size_t i = 0; i < v.planets.size(); ++i) {
    const Planet& p = v.planets[i];
    // Only the first planet carries the label. Later ones start with ten spaces, the width of the
    // eight-character label plus the colon and space, so that the names line up. The label is
    // spelled out here because its colour and intensity differ from what Label sends.
    out += (i == 0 ? Sgr(st, "35m") + "Planets " + Sgr(st, "33m") + Sgr(st, "1m") + ": "
                   : std::string("          ")) +
           Sgr(st, "32m") + Sgr(st, "22m") + "(" + Sgr(st, "33m") + Sgr(st, "1m") + p.planet_class +
           Sgr(st, "32m") + Sgr(st, "22m") + ") " + p.name + eol;
  }
  if (v.fighters > 0) {
    out += Label(st, "Fighters") + Sgr(st, "36m") + Commas(v.fighters) + " " + Sgr(st, "22m") +
           Sgr(st, "32m") +
           (!v.fighters_owner.empty() ? "(" + v.fighters_owner + ")"
            : v.fighters_corp         ? std::string("(belong to your Corp)")
                                      : std::string("(yours)")) +
           " " + Sgr(st, "33m") + "[" + ModeName(v.fighter_mode) + "]" + eol;
  }
  if (v.navhaz > 0) {
    out += Label(st, "NavHaz  ") + Sgr(st, "36m") + Format("%3lld%%", v.navhaz) + eol;
  }
  if (v.show_warps) {
    out += Sgr(st, "32m") + Sgr(st, "1m") + "Warps to Sector(s) " + Sgr(st, "33m") + ":  ";
    // Starts true because the heading just above switched bold on and its later 33m changes only
    // the colour. The separators between warps also change colour alone, so the flag stays right
    // from one WarpText call to the next.
    bool bold = true;
    for (size_t i = 0; i < v.warps.size(); ++i) {
      if (i > 0) out += " " + Sgr(st, "32m") + "- ";
      out += WarpText(v.warps[i], st, &bold);
    }
    out += eol;
  }
  return out;
}

// ---- ship information ----------------------------------------------------

std::string RankTitle(int32_t experience, int alignment) {
  // The three tables run in parallel with 22 entries each. A step added to one needs a matching
  // title in both others, or the index found below would name the wrong rank or run past the end.
  static const int32_t kSteps[] = {0,   8,   16,  28,   40,   60,   90,   130,  180,  250,  330,
                                   450, 600, 800, 1050, 1350, 1700, 2200, 2800, 3600, 4600, 6000};
  static const char* kGood[] = {
      "Private",         "Private 1st Class", "Lance Corporal",        "Corporal",
      "Sergeant",        "Staff Sergeant",    "Gunnery Sergeant",      "1st Sergeant",
      "Sergeant Major",  "Warrant Officer",   "Chief Warrant Officer", "Ensign",
      "Lieutenant J.G.", "Lieutenant",        "Lieutenant Commander",  "Commander",
      "Captain",         "Commodore",         "Rear Admiral",          "Vice Admiral",
      "Admiral",         "Fleet Admiral"};
  static const char* kEvil[] = {"Nuisance 3rd Class",
                                "Nuisance 2nd Class",
                                "Nuisance 1st Class",
                                "Menace 3rd Class",
                                "Menace 2nd Class",
                                "Menace 1st Class",
                                "Smuggler 3rd Class",
                                "Smuggler 2nd Class",
                                "Smuggler 1st Class",
                                "Smuggler Savant",
                                "Robber",
                                "Terrorist",
                                "Pirate",
                                "Infamous Pirate",
                                "Notorious Pirate",
                                "Dread Pirate",
                                "Galactic Scourge",
                                "Enemy of the State",
                                "Enemy of the People",
                                "Enemy of Humankind",
                                "Heinous Overlord",
                                "Prime Evil"};
  // Climbs while the next step has been reached and stops at the last entry, so 6000 or more stays
  // at rank 21 and negative experience stays at rank 0. With 30 points it passes 8, 16 and 28 but
  // not 40, giving rank 3: "Corporal", or "Menace 3rd Class" at an alignment of -100 or lower.
  int rank = 0;
  while (rank + 1 < static_cast<int>(std::size(kSteps)) && experience >= kSteps[rank + 1]) ++rank;
  // The evil titles begin at -100, not below zero. A trader at -99 still has a title from the good
  // list although AlignmentWord already says "Crass".
  return alignment <= -100 ? kEvil[rank] : kGood[rank];
}

// The tests run from high to low and each relies on the ones before it having failed. The limits
// mirror each other: 500 is "Good" and -500 "Vicious", 1000 is "Heroic" and -1000 "Villainous".
std::string AlignmentWord(int a) {
  if (a >= 1000) return "Heroic";
  if (a >= 500) return "Good";
  if (a > 0) return "Tolerant";
  if (a == 0) return "Neutral";
  if (a > -500) return "Crass";
  if (a > -1000) return "Vicious";
  return "Villainous";
}

// Lists the cargo kinds that are present and then the free space. With 60 holds and cargo {10, 0,
// 5, 0} the result is "60 - Fuel Ore=10 Equipment=5 Empty=45"; when nothing is free the "Empty"
// part is left out.
std::string HoldsText(int holds, const std::array<int32_t, 4>& cargo) {
  static const char* kNames[] = {"Fuel Ore", "Organics", "Equipment", "Colonists"};
  std::string s = std::to_string(holds) + " -";
  int used = 0;
  for (int k = 0; k < 4; ++k) {
    if (cargo[k] > 0) s += std::string(" ") + kNames[k] + "=" + std::to_string(cargo[k]);
    used += cargo[k];
  }
  if (holds - used > 0) s += " Empty=" + std::to_string(holds - used);
  return s;
}

InfoView ViewOfInfo(const Game& game) {
  const GameState& s = game.state();
  InfoView v;
  v.trader = RankTitle(s.player.experience, s.player.alignment) + " " + s.player.name;
  v.experience = s.player.experience;
  v.alignment = s.player.alignment;
  // Corporation number 0 means none. The string then stays empty, which is how InfoScreen knows to
  // skip the line.
  if (s.player.corp != 0) v.corp = std::to_string(s.player.corp) + ", " + s.player.name;
  v.ship_name = s.ship.name;
  v.ship_info = s.ship.make + " Ported=" + std::to_string(s.ship.ported) + " Kills=0";
  v.built = s.ship.built;
  v.turns_per_warp = s.ship.turns_per_warp;
  v.sector = s.player.sector;
  v.turns = s.player.turns;
  v.holds = s.ship.holds;
  v.cargo = s.ship.cargo;
  v.fighters = s.ship.fighters;
  v.probes = s.ship.probes;
  v.shields = s.ship.shields;
  v.psychic_probe = s.ship.psychic_probe;
  v.holo = s.ship.holo_scanner;
  v.density = s.ship.density_scanner;
  v.transwarp = s.ship.transwarp;
  v.credits = s.player.credits;
  return v;
}

std::string InfoScreen(const InfoView& v, const Style& st) {
  std::string eol = Eol(st);
  // Labels are passed already padded to 15 characters, which keeps the colons in one column; a new
  // label needs the same padding.
  auto line = [&](const char* label, const std::string& value) {
    return Sgr(st, "32m") + label + Sgr(st, "33m") + ": " + Sgr(st, "36m") + value + eol;
  };
  std::string out = line("Trader Name    ", v.trader);
  out += line("Rank and Exp   ", Commas(v.experience) +
                                     " points, Alignment=" + std::to_string(v.alignment) + " " +
                                     AlignmentWord(v.alignment));
  // Written without the helper because this line has "#" where the others have a colon, and it
  // keeps a single colour.
  if (!v.corp.empty()) out += Sgr(st, "32m") + "Corp           # " + v.corp + eol;
  out += line("Ship Name      ", v.ship_name);
  out += line("Ship Info      ", v.ship_info);
  out += line("Date Built     ", GameDateTime(v.built));
  out += line("Turns to Warp  ", std::to_string(v.turns_per_warp));
  out += line("Current Sector ", std::to_string(v.sector));
  out += line("Turns left     ", std::to_string(v.turns));
  out += line("Total Holds    ", HoldsText(v.holds, v.cargo));
  out += line("Fighters       ", Commas(v.fighters));
  if (v.shields > 0) out += line("Shield points  ", Commas(v.shields));
  if (v.probes > 0) out += line("Ether Probes   ", std::to_string(v.probes));
  // At most one scanner line is printed: a ship with both scanners shows the holographic one.
  if (v.holo) out += line("LongRange Scan ", "Holographic Scanner");
  if (v.density && !v.holo) out += line("LongRange Scan ", "Density Scanner");
  if (v.psychic_probe) out += line("Psychic Probe  ", "Yes");
  if (v.transwarp) out += line("TransWarp Power", "Type 1");
  out += line("Credits        ", Commas(v.credits));
  return out;
}

// ---- version ---------------------------------------------------------------

std::string VersionScreen(const VersionView& v, const Style& st) {
  std::string eol = Eol(st);
  std::string out = eol;
  out += Sgr(st, "1;33m") + "           Trade Wars 2002 " + Sgr(st, "31m") + "Ver# " +
         Sgr(st, "36m") + (st.old() ? "1.03" : "2.00") + Sgr(st, "0;32m") +
         ", running as a local game" + eol;
  out += eol;
  out += Sgr(st, "32m") + "This game has been running for " + Sgr(st, "1;33m") +
         std::to_string(v.days) + Sgr(st, "0;32m") + " days." + eol;
  out += Sgr(st, "32m") + "Initial Turns per day " + std::to_string(v.turns_per_day) + eol;
  out += Sgr(st, "32m") + "Sectors in this universe " + std::to_string(v.sectors) + eol;
  out += Sgr(st, "32m") + "The StarDock is located in sector " + std::to_string(v.stardock) + "." +
         eol;
  return out;
}

// ---- deployed fighters -----------------------------------------------------

std::string FighterCount(int64_t n) {
  // Integer division cuts the rest off instead of rounding, so 1999 gives "1T" and 999999 gives
  // "999T". Numbers below 1000 are written in full.
  if (n >= 1000000) return std::to_string(n / 1000000) + "M";
  if (n >= 1000) return std::to_string(n / 1000) + "T";
  return std::to_string(n);
}

std::string DeployedHeading(const Style& st) {
  // The plain form is a separate text, since it neither clears the screen nor needs the trailing
  // spaces that carry the blue title bar on past its words in the coloured form.
  if (!st.ansi) {
    return "                     Deployed  Fighter  Scan\r\n\r\n"
           " Sector    Fighters    Personal/Corp    Mode        Tolls  \r\n"
           "===========================================================\r\n";
  }
  return "\x1b[2J\r\n"
         "\x1b[1;44m                 Deployed  Fighter  Scan                   \r\x1b[0m\n"
         "\r\n"
         "\x1b[1;36m Sector    Fighters    Personal/Corp    Mode        Tolls  \r\x1b[0m\n"
         "\x1b[35m===========================================================\r\x1b[0m\n";
}

// Builds fixed columns: 6 for the sector, 12 for the count, 16 for the owner and 15 for the mode,
// where "Offensive" exactly fills the nine-character name field. Both owner texts have the same
// length so that the mode column doesn't shift.
std::string DeployedRowLine(const DeployedRow& r, const Style& st) {
  char count[32], mode[32];
  std::snprintf(count, sizeof count, "%12s", FighterCount(r.count).c_str());
  std::snprintf(mode, sizeof mode, "   %-9s   ", ModeName(r.mode));
  std::string tolls = r.mode == FighterMode::kToll ? Format("%10lld", r.tolls) : "         N/A";
  return Sgr(st, "1;36m") + Format("%6lld", r.sector) + Sgr(st, "33m") + count + Sgr(st, "0;35m") +
         (r.corp ? "         Corp   " : "       Personal ") + Sgr(st, "33m") + mode +
         Sgr(st, "1m") + tolls + Eol(st);
}

// The width of 18 equals the sector and count columns of a row together (6 + 12), so the total
// ends right under the counts. The 35 after " Total" brings the toll sum to column 59, where a
// row's toll amount ends as well.
std::string DeployedTotalLine(int64_t fighters, int64_t tolls, const Style& st) {
  char count[32];
  std::snprintf(count, sizeof count, "%18s", FighterCount(fighters).c_str());
  return Sgr(st, "1;33m") + count + Sgr(st, "36m") + " Total" + Sgr(st, "33m") +
         Format("%35lld", tolls) + Sgr(st, "36m") + " Total" + Eol(st);
}

std::string NoFightersLine(const Style& st) {
  return Sgr(st, "1;33m") + "No fighters deployed." + Eol(st);
}

// ---- course plots ----------------------------------------------------------

std::string CourseText(const std::vector<WarpView>& path, int turns_per_warp, const Style& st) {
  // An empty path gives an empty string; the code below needs at least one sector for front() and
  // back(). The starting sector is part of the path, so five sectors are 4 hops and, at 3 turns
  // per warp, 12 turns.
  if (path.empty()) return {};
  int hops = static_cast<int>(path.size()) - 1;
  std::string eol = Eol(st);
  std::string out = Sgr(st, "32m") + "The shortest path " + Sgr(st, "35m") + "(" +
                    std::to_string(hops) + " hops, " + std::to_string(hops * turns_per_warp) +
                    " turns)" + Sgr(st, "32m") + " from sector " + Sgr(st, "1;33m") +
                    std::to_string(path.front().sector) + Sgr(st, "0;32m") + " to sector " +
                    Sgr(st, "1;33m") + std::to_string(path.back().sector) + Sgr(st, "0;32m") +
                    " is" + Sgr(st, "1;33m") + ":" + eol;
  // Counts visible columns only. Colour codes add bytes to out but take no room on the screen, so
  // out.size() would wrap far too early.
  size_t width = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const WarpView& w = path[i];
    bool last = i + 1 == path.size();
    std::string n = std::to_string(w.sector);
    std::string shown = w.explored ? n : "(" + n + ")";
    std::string visible = (i == 0 ? "" : " ") + shown + (last ? "" : " >");
    // Wraps before a piece that would pass column 79. At width 74, " 1234 >" is 7 characters and
    // would reach 81, so it moves to the next line. The colour is set again in full there because
    // the line end has reset it.
    if (i > 0 && width + visible.size() > 79) {
      out += eol;
      width = 0;
      out += Sgr(st, w.explored ? "1;33m" : "1;31m");
    } else if (i == 0) {
      out += Sgr(st, w.explored ? "33m" : "31m");
    } else if (!w.explored) {
      // An explored sector in mid-line sends no code and takes the colour in force after the
      // previous arrow.
      out += Sgr(st, "31m");
    }
    out += (i == 0 ? "" : " ") + shown;
    if (!last) out += (i == 0 ? Sgr(st, "1m") : Sgr(st, "33m")) + " >";
    width += visible.size();
  }
  return out + eol;
}

// ---- ports -----------------------------------------------------------------

std::string CommerceTable(const Port& port, const std::array<int32_t, 4>& cargo, const Style& st) {
  std::string out = Sgr(st, "1;35m") + " Items     Status  Trading % of max OnBoard\r\n" +
                    Sgr(st, "0;35m") + " -----     ------  ------- -------- -------\r\n";
  for (int k = 0; k < kProducts; ++k) {
    char buf[96];
    // The format makes a row of 41 columns as long as each value fits its field. Rows end in a
    // bare CR LF without a reset, so each sets its full colour and the final 0m after the loop
    // clears the last one.
    std::snprintf(buf, sizeof buf, "%-10s %-7s%7d%7d%%%8d", ProductName(k),
                  port.Buys(k) ? "Buying" : "Selling", port.quantity[k], port.Percent(k), cargo[k]);
    out += Sgr(st, port.Buys(k) ? "1;36m" : "1;32m") + buf + "\r\n";
  }
  return out + Sgr(st, "0m");
}

// ---- scans -------------------------------------------------------------------

std::string DensityHeading(const Style& st) {
  return Sgr(st, "1;36m") + "                          Relative Density Scan" + Eol(st) +
         Sgr(st, "0;35m") + std::string(77, '-') + Eol(st);
}

std::string DensityLine(const DensityView& v, const Style& st) {
  char n[16], d[32], h[16];
  // Both forms take six columns for sectors up to 9999, so the arrows line up whether or not the
  // number is bracketed.
  std::snprintf(n, sizeof n, v.known ? " %4d " : "(%4d)", v.sector);
  std::snprintf(d, sizeof d, "%15d", v.density);
  std::snprintf(h, sizeof h, "%6d%%", v.navhaz);
  std::string out = Sgr(st, "32m") + "Sector " + Sgr(st, v.known ? "1;36m" : "1;31m") + n +
                    Sgr(st, "0;33m") + " ==>" + Sgr(st, "1;33m") + d + Sgr(st, "0;32m") +
                    "  Warps : " + Sgr(st, "1;33m") + std::to_string(v.warps);
  if (!st.old()) {
    out += Sgr(st, "0;32m") + "    NavHaz :" + Sgr(st, "1;33m") + h + Sgr(st, "0;32m") +
           "    Anom : " + Sgr(st, "1;33m") + (v.anomaly ? "Yes" : "No");
  }
  return out + Eol(st);
}

// ---- the computer's interrogation mode ----------------------------------------

std::string CimWarpLine(int sector, const std::vector<int16_t>& warps, int width) {
  // The limit keeps the padded fields well within the 32-byte buffer. With width 4, sector 12 and
  // warps 7 and 1034, the line reads "  12    7 1034".
  width = std::clamp(width, 1, 8);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", width, sector);
  std::string out = buf;
  for (int w : warps) {
    int n = std::snprintf(buf, sizeof buf, "%*d", width + 1, w);
    // snprintf returns the length it wanted to write, which may exceed the buffer, so the count is
    // capped before it is used to append; a negative result means failure and adds nothing.
    if (n > 0) out.append(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
  }
  return out + "\r\n";
}

// Limits the width just as CimWarpLine does, so both listings align their sector numbers alike.
// Each product then takes 12 columns while its quantity has at most four digits.
std::string CimPortLine(int sector, const Port& port, int width) {
  width = std::clamp(width, 1, 8);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", width, sector);
  std::string out = buf;
  for (int k = 0; k < kProducts; ++k) {
    std::snprintf(buf, sizeof buf, "%s%4d %3d%%", port.Buys(k) ? " - " : "   ", port.quantity[k],
                  port.Percent(k));
    out += buf;
  }
  return out + "\r\n";
}

// Resets the colour before the CR LF, so whatever is printed next starts plain.
std::string EncounterLine(int32_t yours, int32_t theirs, const Style& st) {
  return Sgr(st, "32m") + "Your fighters: " + Sgr(st, "1;33m") + Commas(yours) + Sgr(st, "0;32m") +
         " vs. theirs: " + Sgr(st, "1;33m") + Commas(theirs) + Sgr(st, "0m") + "\r\n";
}

// Ends with a reset and no line end, leaving the cursor behind the colon for the answer.
std::string EncounterOptions(const Style& st) {
  return Sgr(st, "35m") + "Option? " + Sgr(st, "1;33m") + "(A,D,I,P,Q,R,S,?)" + Sgr(st, "0;35m") +
         " : " + Sgr(st, "0m");
}

}  // namespace qv::sim
