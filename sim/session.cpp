/*
 * Runs one player's sitting: Run greets the player, then loops over prompt, key and command until
 * the player quits, time runs out or the connection drops. The Game decides what is allowed and
 * changes state, the functions from screens.h produce most of the longer texts, and the console
 * carries keys in and text out. Typed digits go through MoveField to WarpTo, which makes a single
 * move or hands a longer route to Autopilot. Run sets started_ before anything else, because both
 * time checks count from it.
 */
#include "sim/session.h"

#include <cctype>

#include "sim/screens.h"

namespace qv::sim {

// Members are initialised in the order of their declaration, so opt_ has to be declared before
// st_, which is built from it.
Session::Session(Game& game, Console& console, SessionOptions options)
    : game_(game), con_(console), opt_(options), st_(opt_.style) {}

// Adds the line end without resetting the colour, unlike the Eol used by the screens. Callers that
// want plain text afterwards append a 0m themselves.
std::string Session::Line(const std::string& text) const {
  return text + "\r\n";
}

// The code stays in force after the text. That is why many pieces that follow a bold one begin
// with "0;".
std::string Session::Text(const char* code, const std::string& text) const {
  return Sgr(st_, code) + text;
}

int Session::SectorDigits() const {
  return static_cast<int>(std::to_string(game_.universe().size).size());
}

std::string Session::TimeLeft() {
  // A limit of 0 or less means no limit, and the prompt then shows zeros. Otherwise the remaining
  // seconds are formatted: 60 minutes with 90 seconds gone leaves 3600 - 90 = 3510.
  if (opt_.time_limit_minutes <= 0) return "00:00:00";
  return Hms(int64_t{opt_.time_limit_minutes} * 60 - (game_.clock().Now() - started_));
}

// Run asks this only between commands, so a command in progress is allowed to finish after the
// limit has passed.
bool Session::TimeUp() {
  return opt_.time_limit_minutes > 0 &&
         game_.clock().Now() - started_ >= int64_t{opt_.time_limit_minutes} * 60;
}

SessionEnd Session::Run() {
  started_ = game_.clock().Now();
  try {
    // Comes before Banner so that the greeting reports the turns left after a possible reset.
    game_.DailyReset();
    Banner();
    ShowSector(game_.player().sector);
    for (;;) {
      if (TimeUp()) {
        con_.EndLine();
        con_.Write(Line(Text("1;31m", "Your time is up for today.")) +
                   Line(Text("0;32m", "Returning to your BBS...")) + Sgr(st_, "0m"));
        return SessionEnd::kTimeUp;
      }
      // Catches a new day that begins during the session; the message tells the player about the
      // new turn count before the next prompt.
      if (game_.DailyReset() > 0) {
        con_.EndLine();
        con_.Write(Line(Text(
            "32m", "You have " + std::to_string(game_.player().turns) + " turns this Stardate.")));
      }
      ShowCommandPrompt();
      // Reads keys until one is a command. Since handled is set to true first, the continue
      // statements below end this inner loop and lead back to the time check and a new prompt.
      for (bool handled = false; !handled;) {
        int k = con_.Key();
        handled = true;
        if (k == kEnter) {
          con_.Write("\r\n");
          Redisplay();
          continue;
        }
        if (std::isdigit(k)) {
          MoveField(k);
          continue;
        }
        switch (std::toupper(k)) {
          case 'D':
            Echo(k);
            Redisplay();
            break;
          case 'I':
            Echo(k);
            Info();
            break;
          case 'V':
            Echo(k);
            Version();
            break;
          case 'G':
            Echo(k);
            DeployedList();
            break;
          case 'F':
            Echo(k);
            DeployFighters();
            break;
          case 'S':
            Echo(k);
            Scan();
            break;
          case 'K':
            Echo(k);
            KnownScan();
            break;
          case 'E':
            Echo(k);
            LaunchProbe();
            break;
          case 'C':
            Echo(k);
            Computer();
            break;
          case 'L':
            Echo(k);
            Land();
            break;
          case 'P':
            Echo(k);
            Port();
            break;
          case 'Q':
            Echo(k);
            if (Quit()) return SessionEnd::kQuit;
            break;
          case '?':
            Echo(k);
            Help();
            break;
          default:
            // An unknown key is neither echoed nor answered, and the prompt isn't written again.
            handled = false;  // not a command: the prompt waits on
        }
      }
    }
  } catch (const Hangup&) {
    // A hangup may surface in the middle of a command; catching it out here ends the session from
    // whatever depth it was thrown.
    return SessionEnd::kHangup;
  }
}

void Session::ShowCommandPrompt() {
  con_.EndLine();
  con_.Write("\n" + CommandPrompt(st_, TimeLeft(), game_.player().sector));
}

void Session::Echo(int key) {
  con_.Write(std::string(1, static_cast<char>(std::toupper(key))));
  con_.Write("\r\n");
}

void Session::Banner() {
  const GameState& s = game_.state();
  std::string out = "\r\n";
  out += Line(Text("1;33m", "           Trade Wars 2002") + Text("0;32m", " -- a local game"));
  out += "\r\n";
  out += Line(Text("32m", "Hello ") + Text("1;36m", s.player.name) +
              Text("0;32m", ", welcome aboard the ") + Text("1;36m", s.ship.name) +
              Text("0;32m", "."));
  for (const std::string& a : s.announcements) {
    out += Line(Text("1;33m", "Announcement: ") + Text("0;36m", a));
  }
  out += Line(Text("32m", "You have " + std::to_string(s.player.turns) + " turns this Stardate."));
  out += Sgr(st_, "0m") + "\r\n";
  con_.Write(out);
}

void Session::ShowSector(int sector) {
  con_.Write(SectorDisplay(ViewOfSector(game_, sector), st_));
}

void Session::Redisplay() {
  con_.Write(Heading(st_, "<Re-Display>") + "\r\n");
  ShowSector(game_.player().sector);
}

void Session::MoveField(int first_digit) {
  const int size = game_.universe().size;
  const size_t max_digits = static_cast<size_t>(SectorDigits());
  std::string digits(1, static_cast<char>(first_digit));
  con_.Write(digits);
  // The field is complete when it has the universe's digits, or when no
  // further digit could make a sector number and the number is not below the
  // version's threshold (200 for 1.03, 600 for 2): those wait for Enter.
  const long threshold = st_.old() ? 200 : 600;
  // In a universe of 5000 sectors under version 2, "600" is complete at once, since 6000 exceeds
  // 5000 and 600 meets the threshold. "550" passes the first test but not the second, so it waits
  // for Enter or a fourth digit.
  auto complete = [&] {
    const long n = std::stol(digits);
    return digits.size() >= max_digits || (n * 10 > size && n >= threshold);
  };
  while (!complete()) {
    int k = con_.Key();
    if (k == kEnter) break;
    // Erases the digit on the screen as well. Removing the last one abandons the move, so digits
    // is never empty when it is converted below.
    if (k == kBackspace) {
      digits.pop_back();
      con_.Write("\b \b");
      if (digits.empty()) return;
      continue;
    }
    if (!std::isdigit(k)) continue;
    digits.push_back(static_cast<char>(k));
    con_.Write(std::string(1, static_cast<char>(k)));
  }
  con_.Write("\r\n");
  WarpTo(static_cast<int>(std::stol(digits)));
}

void Session::WarpTo(int target) {
  // CheckMove only gives the verdict; the ship changes sector in the later call to Move.
  switch (game_.CheckMove(target)) {
    case MoveResult::kInvalidSector:
      con_.Write(Line(Text("1;31m", "Invalid sector number.")));
      return;
    case MoveResult::kSameSector:
      con_.Write(Line(Text("1;31m", "You are already in that sector!")));
      return;
    case MoveResult::kNoTurns:
      con_.Write(Line(Text("1;31m", "You don't have enough turns left.")));
      return;
    case MoveResult::kNotAdjacent: {
      con_.Write(Line(Text("32m", "Warping to Sector ") + Text("1;33m", std::to_string(target))) +
                 Line(Text("0;32m", "That Warp Lane is not adjacent.")));
      std::vector<int16_t> path = game_.Course(game_.player().sector, target);
      if (path.empty()) {
        con_.Write(Line(Text("1;31m", "No possible route!")));
        return;
      }
      // When TransWarp returns true the trip is settled. Otherwise the ordinary route is shown and
      // the autopilot offered.
      if (game_.ship().transwarp && TransWarp(target, path)) return;
      std::vector<WarpView> shown;
      for (int s : path) shown.push_back({s, game_.Known(s)});
      con_.Write(CourseText(shown, game_.ship().turns_per_warp, st_));
      Autopilot(path);
      return;
    }
    case MoveResult::kMoved:
      if (game_.Avoided(target)) AskAvoid(target);
      con_.Write(Line(Text("32m", "Warping to Sector ") + Text("1;33m", std::to_string(target))) +
                 Sgr(st_, "0m") + "\r\n");
      {
        // Has to be read before Move changes the player's sector, because Encounter needs to know
        // where the ship came from.
        const int from = game_.player().sector;
        game_.Move(target);
        ShowSector(target);
        Encounter(from);
      }
      return;
  }
}

void Session::Autopilot(const std::vector<int16_t>& path) {
  con_.Write(Text("0;35m", "Engage the Autopilot? ") + Text("1;33m", "(Y/N/Single step/Express)") +
             Text("0;35m", " [Y] "));
  // Waits for one of the four letters and ignores other keys; Enter counts as the default Y.
  int mode = 0;
  while (mode == 0) {
    int k = std::toupper(con_.Key());
    if (k == kEnter) k = 'Y';
    if (k == 'Y' || k == 'N' || k == 'S' || k == 'E') mode = k;
  }
  con_.Write(Line(std::string(1, static_cast<char>(mode))));
  if (mode == 'N') return;
  // Starts at 1 because path[0] is the sector the ship is already in. Turns are checked again
  // before each hop, so a ship that runs out stops in the last sector it reached.
  for (size_t i = 1; i < path.size(); ++i) {
    int next = path[i];
    if (game_.CheckMove(next) == MoveResult::kNoTurns) {
      con_.EndLine();
      con_.Write(Line(Text("1;31m", "You don't have enough turns left.")));
      return;
    }
    con_.EndLine();
    con_.Write("\r\n" +
               Line(Text("32m", "Auto Warping to sector ") + Text("1;33m", std::to_string(next))) +
               Sgr(st_, "0m") + "\r\n");
    game_.Move(next);
    ShowSector(next);
    if (game_.EnemiesHere() != nullptr) {
      Encounter(path[i - 1]);
      return;  // the autopilot stops at fighters
    }
    // Single-step mode asks after each hop except the last, where there is nothing left to cancel.
    // E switches to express for the remaining hops, Y stops here, and any other key counts as No.
    if (mode == 'S' && i + 1 < path.size()) {
      con_.Write("\r\n" + Text("35m", "Stop in this sector ") +
                 Text("1;33m", "(Y,N,E,I,R,S,D,P,?)") + Text("0;35m", " (") +
                 Text("1;33m", "?=Help") + Text("0;35m", ") [N] ? "));
      int k = std::toupper(con_.Key());
      if (k == 'Y') {
        con_.Write(Line("Yes"));
        return;
      }
      if (k == 'E') mode = 'E';
      con_.Write(Line(k == 'E' ? "Express" : "No"));
    }
  }
}

void Session::Info() {
  con_.Write(Heading(st_, "<Info>") + "\r\n" + InfoScreen(ViewOfInfo(game_), st_));
}

void Session::Version() {
  const GameState& s = game_.state();
  VersionView v;
  v.days = game_.RunningDays();
  v.turns_per_day = s.player.turns_per_day;
  v.sectors = s.universe.size;
  v.stardock = s.universe.stardock;
  v.seed = s.universe.seed;
  con_.Write(VersionScreen(v, st_));
}

// Returns true only after a confirmed yes; otherwise Run carries on with a new prompt.
bool Session::Quit() {
  con_.Write(Heading(st_, "<Quit>") + "\r\n" + Text("35m", "Confirmed? ") + Text("1;33m", "(Y/N)") +
             Text("0;35m", "? "));
  if (!con_.ReadYesNo(false)) {
    con_.Write("\r\n");
    return false;
  }
  con_.Write("\r\n\r\n" + Line(Text("0;32m", "Returning to your BBS...")) + Sgr(st_, "0m"));
  return true;
}

void Session::Help() {
  static const char* kLines[] = {
      "<Main Menu>",
      "",
      "  n  Move to sector n (type the number)",
      "  D  Re-display the sector       I  Ship and trader information",
      "  P  Port: dock and trade        C  The ship's computer",
      "  F  Deploy or take fighters     G  List your deployed fighters",
      "  S  Long range scan             V  Version and game settings",
      "  E  Launch an ether probe       L  Land on a planet",
      "  K  Known sectors or ports      Q  Quit the game",
  };
  std::string out;
  for (const char* l : kLines) out += Line(Text("1;36m", l));
  con_.Write(out + Sgr(st_, "0m"));
}

void Session::Pause() {
  con_.EndLine();
  con_.Write(Text("35m", "[Pause]") + Sgr(st_, "0m"));
  con_.Key();
  // The seven spaces cover the seven characters of "[Pause]", and the second CR puts the cursor
  // back at the start of the row. The two lengths must stay equal if the text changes.
  con_.Write("\r       \r");
}

}  // namespace qv::sim
