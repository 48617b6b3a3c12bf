#pragma once
// The command interpreter: one player's session with the game, from the
// opening screen to "Returning to". Each dialogue is a straight sequence of
// writes and reads on the Console, in the order the real game asks; keys the
// player typed ahead wait in the line and are taken in turn.
#include <optional>
#include <string>
#include <vector>

#include "sim/console.h"
#include "sim/game.h"
#include "sim/text.h"
#include "sim/trade.h"

namespace qv::sim {

struct SessionOptions {
  Style style;
  int time_limit_minutes = 0;  // 0: no limit; the prompt then shows TL=00:00:00
  int page_lines = 20;         // rows of a long listing between "[Pause]" prompts
  int bust_odds = 50;          // one robbery or steal in this many is busted anyway
};

enum class SessionEnd { kQuit, kHangup, kTimeUp };

class Session {
 public:
  Session(Game& game, Console& console, SessionOptions options);

  // Plays until the player quits or the line closes.
  SessionEnd Run();

 private:
  // main prompt and its commands (session.cpp)
  std::string TimeLeft();
  bool TimeUp();
  void ShowCommandPrompt();
  void Echo(int key);
  void Banner();
  void ShowSector(int sector);
  void Redisplay();
  void MoveField(int first_digit);
  void WarpTo(int target);
  void Autopilot(const std::vector<int16_t>& path);
  // moves' questions (session_move.cpp): false when the drive is not used
  bool TransWarp(int target, const std::vector<int16_t>& path);
  void AskAvoid(int target);
  // Another trader's fighters in the sector just entered from `from`: the
  // attack/retreat question until they are destroyed or the ship retreats.
  void Encounter(int from);
  void Info();
  void Version();
  bool Quit();
  void Help();
  void Pause();

  // long range scans (session_scan.cpp)
  void Scan();
  void HoloScan();
  void DensityScan();
  // K: the known sectors or ports (version 1.03 lists both unasked).
  void KnownScan();
  std::string KnownSectorsListing() const;
  std::string KnownPortsListing() const;

  // ether probes (session_probe.cpp)
  void LaunchProbe();

  // planets (session_planet.cpp): landing, Terra, the planet menu, the citadel
  void Land();
  void LandOnTerra();
  std::string PlanetDisplay(int sector, size_t index);
  void OnPlanet(int sector, size_t index);
  void PlanetCargo(Planet& p, int what);  // kColonists, or -1 for a product
  void Citadel(Planet& p);
  void CitadelShields(Planet& p);
  // The key that leaves a planet, citadel or StarDock menu: Q, L in 1.03.
  bool LeaveKey(int k) const;

  // the StarDock (session_stardock.cpp)
  void StarDock();
  void Shipyards();

  // fighters (session_fighters.cpp)
  void DeployedList();
  void DeployFighters();

  // the ship's computer (session_computer.cpp)
  void Computer();
  void ShowComputerPrompt();
  void Announcement();
  void CoursePlotter();
  void AvoidSector();
  void ListAvoids();
  std::optional<int> AskKnownSector(const char* question);
  void SectorWarps();
  void PortReport();
  void DailyLog();
  void KnownSectors();
  // The interrogation mode: ": " prompt, "I" warps and "R" ports of every
  // known sector, "Q" back to the computer prompt.
  void Interrogation();
  // Sector numbers six wide, ten a line.
  std::string SectorList(const std::vector<int16_t>& list) const;
  void ComputerHelp();
  // A sector number field: digits, Enter; nullopt for Enter alone.
  std::optional<int> ReadSector();

  // port trading (session_port.cpp)
  qv::sim::Port& PortHere();
  void Port();
  void Trade();
  bool Dock();
  std::string StatusLine();
  void TradeProduct(int product, Side side);
  // The lot for one trade question; 0 when the player declines.
  int32_t AskHolds(int product, Side side, int32_t limit);
  void Negotiate(int product, Side side, int32_t holds);
  void SpecialPortReport();
  // The Federation's shop at a class 0 or 9 port: holds, fighters, shields.
  void Shop();
  int64_t HoldPrice(int holds) const;

  // robbing and stealing at the port (session_steal.cpp)
  // The turn a docking costs, and the line that says so; false without turns.
  bool PortTurn();
  void RobMenu();
  void StealProduct();
  void RobCredits();

  // mine disruptors (session_mines.cpp)
  void LaunchDisruptor();

  std::string Line(const std::string& text) const;
  std::string Text(const char* code, const std::string& text) const;
  int SectorDigits() const;

  Game& game_;
  Console& con_;
  SessionOptions opt_;
  const Style& st_;
  int64_t started_ = 0;
};

}  // namespace qv::sim
