// The ship's computer: its prompt and commands (announcements, course
// plotter, avoided sectors, sector and port reports, the daily log).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

namespace {

// Passed to ReadText() as the longest announcement the player can type.
constexpr size_t kAnnouncementMax = 150;
// Once the list holds this many, a new announcement pushes out the oldest one.
constexpr size_t kMaxAnnouncements = 10;
// The key sequence that switches the computer to its interrogation mode.
constexpr unsigned char kInterrogate[] = {0xE2, 0x9A, 0xB5, 0x87, 0xF1, 0xAC};

}  // namespace

// The field takes as many digits as SectorDigits() gives. The number comes back unchecked, so
// callers test it with Valid() or WarpsTo(), and AvoidSector() relies on 0 getting through. The
// colour reset and line end are written for Enter alone too, so callers start their next text on a
// fresh line.
std::optional<int> Session::ReadSector() {
  std::optional<int64_t> n = con_.ReadNumber(SectorDigits());
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

// TimeLeft() and the sector are read anew at each prompt, so a prompt after a long report shows
// the time as it is then.
void Session::ShowComputerPrompt() {
  con_.EndLine();
  con_.Write("\n" + ComputerPrompt(st_, TimeLeft(), game_.player().sector));
}

// The outer loop writes a prompt for each command and the inner loop reads keys until one is
// handled. A command runs to its end and then falls back to the outer loop; Q is the one way out
// of this function.
void Session::Computer() {
  con_.Write("\r\n" + Heading(st_, "<Computer activated>"));
  for (;;) {
    ShowComputerPrompt();
    // A key without a command sets handled back to false, so the next key is read without writing
    // the prompt again.
    for (bool handled = false; !handled;) {
      int k = con_.Key();
      handled = true;
      switch (k == kEnter ? kEnter : std::toupper(k)) {
        case kEnter:
          con_.Write("\r\n");
          break;
        case 'A':
          Echo(k);
          Announcement();
          break;
        case 'F':
          Echo(k);
          CoursePlotter();
          break;
        case 'V':
          Echo(k);
          AvoidSector();
          break;
        case 'X':
          Echo(k);
          ListAvoids();
          break;
        case 'I':
          Echo(k);
          SectorWarps();
          break;
        case 'R':
          Echo(k);
          PortReport();
          break;
        case 'L':
          Echo(k);
          DailyLog();
          break;
        case 'K':
          Echo(k);
          KnownSectors();
          break;
        case 'W':
          Echo(k);
          LaunchDisruptor();
          break;
        case '?':
          Echo(k);
          ComputerHelp();
          break;
        case 'Q':
          Echo(k);
          con_.Write("\r\n" + Heading(st_, "<Computer deactivated>"));
          return;
        case '^':
          con_.Write("\r\n");
          Interrogation();
          break;
        // The first byte of the sequence arrives as an ordinary key, and the remaining ones are
        // then read straight from the console. Reading stops at the first byte that differs. That
        // byte has been consumed and is not tried as a command; handled stays false, so the prompt
        // keeps waiting for another key.
        case kInterrogate[0]: {
          bool all = true;
          for (size_t i = 1; i < sizeof kInterrogate && all; ++i) {
            all = con_.Key() == kInterrogate[i];
          }
          handled = all;
          if (all) {
            con_.Write("\r\n");
            Interrogation();
          }
          break;
        }
        default:
          handled = false;
      }
    }
  }
}

// Nothing is stored until the text is non-empty and the player has confirmed it. Empty text is
// reported as cancelled, while a "no" to the question returns without a message.
void Session::Announcement() {
  con_.Write(Heading(st_, "<Announcement>") + "\r\n" +
             Line(Text("32m", "Type your announcement now.")) + Text("1;33m", ": ") +
             Sgr(st_, "0;36m"));
  std::string text = con_.ReadText(kAnnouncementMax);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (text.empty()) {
    con_.Write(Line(Text("1;31m", "Announcement cancelled.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Text("35m", "Is this what you want? ") + Text("1;33m", "(Y/N)") + Text("0;35m", " "));
  bool yes = con_.ReadYesNo(false);
  con_.Write("\r\n");
  if (!yes) return;
  auto& list = game_.state().announcements;
  list.push_back(text);
  // One entry is added per call, so removing one is enough to keep the limit: an eleventh
  // announcement drops the first and leaves ten, still oldest first.
  if (list.size() > kMaxAnnouncements) list.erase(list.begin());
  // The log entry is separate from the list, so trimming the list above does not touch it.
  game_.AddLog("Announcement: " + text);
  con_.Write(Line(Text("1;32m", "Announcement posted.")) + Sgr(st_, "0m"));
}

void Session::CoursePlotter() {
  int here = game_.player().sector;
  con_.Write(Text("35m", "What is the starting sector ? ") +
             Text("1;33m", "[" + std::to_string(here) + "]") + Text("0;35m", " "));
  // Enter alone means the current sector. The destination below has no such default, and Enter
  // alone there ends the command.
  int from = ReadSector().value_or(here);
  if (!game_.universe().Valid(from)) {
    con_.Write(Line(Text("1;31m", "Invalid sector number.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(Text("35m", "What is the destination sector ? "));
  std::optional<int> to = ReadSector();
  if (!to) return;
  if (!game_.universe().Valid(*to)) {
    con_.Write(Line(Text("1;31m", "Invalid sector number.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write("\r\n");
  // Course() reports an unreachable destination by an empty path, which must be caught before the
  // path is shown.
  std::vector<int16_t> path = game_.Course(from, *to);
  if (path.empty()) {
    con_.Write(Line(Text("1;31m", "*** Error") + Text("0;32m", " - No route within ") +
                    std::to_string(game_.universe().size) + " warps from sector " +
                    Text("1;33m", std::to_string(from)) + Text("0;32m", " to sector ") +
                    Text("1;33m", std::to_string(*to))) +
               Sgr(st_, "0m"));
    return;
  }
  std::vector<WarpView> shown;
  // Each sector on the path is paired with whether the player knows it, since CourseText() gets no
  // access to the game itself.
  for (int s : path) shown.push_back({s, game_.Known(s)});
  con_.Write(CourseText(shown, game_.ship().turns_per_warp, st_));
}

void Session::AvoidSector() {
  con_.Write(Text("35m", "Which sector do you wish to avoid (0 to clear) ? "));
  std::optional<int> n = ReadSector();
  if (!n) return;
  // Zero is a command here and not a sector, so it is dealt with before the Valid() check. It
  // clears the whole list, after a second question.
  if (*n == 0) {
    con_.Write(Text("35m", "Do you wish to clear ALL avoids? ") + Text("1;33m", "(Y/N)") +
               Text("0;35m", " "));
    bool yes = con_.ReadYesNo(false);
    con_.Write("\r\n");
    if (yes) {
      game_.ClearAvoids();
      con_.Write(Line(Text("1;32m", "Avoided sectors Cleared.")) + Sgr(st_, "0m"));
    }
    return;
  }
  if (!game_.universe().Valid(*n)) {
    con_.Write(Line(Text("1;31m", "Invalid sector number.")) + Sgr(st_, "0m"));
    return;
  }
  std::string s = "Sector " + std::to_string(*n);
  // ToggleAvoid() changes the list and its result picks the message: true when the sector is now
  // avoided, false when it was taken off. Entering the same sector twice therefore restores the
  // first state.
  con_.Write(Line(Text("1;32m", game_.ToggleAvoid(*n)
                                    ? s + " will now be avoided in future navigation calculations."
                                    : s + " has been cleared and will be used in future plots.")) +
             Sgr(st_, "0m"));
}

void Session::ListAvoids() {
  con_.Write(Heading(st_, "<List Avoided Sectors>") + "\r\n");
  std::vector<int16_t> list = game_.AvoidedSectors();
  if (list.empty()) {
    con_.Write(Line(Text("1;32m", "No Sectors are currently being avoided.")) + Sgr(st_, "0m"));
    return;
  }
  con_.Write(SectorList(list));
}

// An empty list gives just the two colour codes and no line end.
std::string Session::SectorList(const std::vector<int16_t>& list) const {
  std::string out = Sgr(st_, "1;36m");
  for (size_t i = 0; i < list.size(); ++i) {
    // A 16-bit number takes at most six characters, as in -32768, so the buffer has room for it
    // and the closing zero.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", list[i]);
    out += buf;
    // The row ends after every tenth number and after the last. With 23 sectors the rows hold 10,
    // 10 and 3; with 20, index 19 meets both tests but still writes one line end.
    if (i % 10 == 9 || i + 1 == list.size()) out += "\r\n";
  }
  return out + Sgr(st_, "0m");
}

void Session::KnownSectors() {
  con_.Write(Text("35m", "Which sectors: ") + Text("1;33m", "(E)") + Text("0;35m", "xplored or ") +
             Text("1;33m", "(A)") + Text("0;35m", "voided ? "));
  // The answer is a line: "E" or "A", then Enter.
  const std::string answer = con_.ReadText(1);
  // Enter alone becomes 0, which matches neither letter and ends the command. The cast keeps a
  // character above 127 from reaching toupper() as a negative value, which it does not accept.
  const int k = answer.empty() ? 0 : std::toupper(static_cast<unsigned char>(answer[0]));
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (k == 'A') {
    con_.Write(Line(Text("32m", "<Sectors you have marked to Avoid>")) +
               SectorList(game_.AvoidedSectors()));
    return;
  }
  if (k != 'E') return;
  std::vector<int16_t> explored;
  // Sectors are numbered from 1 to size inclusive, so the list comes out in ascending order
  // without sorting.
  for (int s = 1; s <= game_.universe().size; ++s) {
    if (game_.Explored(s)) explored.push_back(static_cast<int16_t>(s));
  }
  con_.Write(Line(Text("32m", "You have explored the following sectors:")) + SectorList(explored));
}

// Asks for a sector the computer knows, the current one by default; nothing
// after saying why the answer will not do.
std::optional<int> Session::AskKnownSector(const char* question) {
  int here = game_.player().sector;
  con_.Write(Text("35m", question) + Text("1;33m", "[" + std::to_string(here) + "]") +
             Text("0;35m", " "));
  int s = ReadSector().value_or(here);
  // The range is checked first, so Known() is asked only about a sector that exists. Both refusals
  // print their reason, and callers just return on nullopt.
  if (!game_.universe().Valid(s)) {
    con_.Write(Line(Text("1;31m", "Invalid sector number.")) + Sgr(st_, "0m"));
    return std::nullopt;
  }
  if (!game_.Known(s)) {
    con_.Write(Line(Text("1;31m", "You have never visted sector " + std::to_string(s) + ".")) +
               Sgr(st_, "0m"));
    return std::nullopt;
  }
  return s;
}

void Session::SectorWarps() {
  std::optional<int> asked = AskKnownSector("What sector do you wish to examine? ");
  if (!asked) return;
  int s = *asked;
  std::string out = Text("32m", "Sector ") + Text("1;33m", std::to_string(s)) +
                    Text("0;32m", " has warps to sector(s) :  ");
  const auto& warps = game_.universe().at(s).warps;
  for (size_t i = 0; i < warps.size(); ++i) {
    // The separator goes in front of every warp but the first, giving for example "2 - 7 - 9".
    out += (i > 0 ? Text("0;32m", " - ") : std::string()) + Text("1;33m", std::to_string(warps[i]));
  }
  con_.Write(Line(out) + Sgr(st_, "0m"));
}

void Session::PortReport() {
  std::optional<int> asked = AskKnownSector("What sector is the port in? ");
  if (!asked) return;
  int s = *asked;
  const qv::sim::Port& port = game_.universe().at(s).port;
  if (!port.exists()) {
    con_.Write(Line(Text("1;31m", "I have no information about a port in that sector.")) +
               Sgr(st_, "0m"));
    return;
  }
  con_.Write(Line(Text("32m", "Commerce report for ") + Text("1;36m", port.name) +
                  Text("0;32m", ": ") + GameDateTime(game_.clock().Now())) +
             "\r\n");
  // The goods table also takes the ship's cargo, so the report can be read against what is aboard
  // even when the port is in another sector.
  if (port.trades_goods()) {
    con_.Write(CommerceTable(port, game_.ship().cargo, st_));
  } else {
    SpecialPortReport();
  }
}

// The log is searched by comparing date text, not times, so a typed date must match the form
// GameDate() produces character for character. Enter alone searches the current date of the game
// clock.
void Session::DailyLog() {
  con_.Write(Text("35m", "Input search date (MM/DD/YY) : ") + Sgr(st_, "1;33m"));
  std::string date = con_.ReadText(8);
  con_.Write(Sgr(st_, "0m") + "\r\n");
  if (date.empty()) date = GameDate(game_.clock().Now());
  std::string out;
  for (const LogEntry& e : game_.state().log) {
    if (GameDate(e.when) != date) continue;
    out += Line(Text("1;36m", GameDateTime(e.when)) + Text("0;32m", "  " + e.text));
  }
  // Text still empty after the loop means that no entry matched.
  if (out.empty()) out = Line(Text("1;31m", "No log entries found for " + date + "."));
  con_.Write(out + Sgr(st_, "0m"));
}

void Session::Interrogation() {
  // The number width follows the size of the universe but is held between 1 and 8 columns.
  const int width = std::clamp(SectorDigits(), 1, 8);
  for (;;) {
    con_.Write("\r\n: ");
    int k;
    do {
      k = std::toupper(con_.Key());
    } while (k != 'I' && k != 'R' && k != 'Q');
    if (k == 'Q') {
      con_.Write("ENDINTERROG\r\n");
      return;
    }
    con_.Write("\r\n");
    std::string out;
    for (int s = 1; s <= game_.universe().size; ++s) {
      // Both reports cover known sectors only. For R, a known sector whose port does not trade
      // goods adds no line, so a gap in the output does not show that the sector is unknown.
      if (!game_.Known(s)) continue;
      const Sector& sec = game_.universe().at(s);
      if (k == 'I') {
        out += CimWarpLine(s, sec.warps, width);
      } else if (sec.port.trades_goods()) {
        out += CimPortLine(s, sec.port, width);
      }
    }
    con_.Write(out);
  }
}

// This text is kept by hand, apart from the switch in Computer(), so a command that changes its
// key or meaning there needs its line changed here.
void Session::ComputerHelp() {
  static const char* kLines[] = {
      "<Computer Commands>",
      "",
      "  A  Make an announcement        F  Course plotter",
      "  I  Warps of a sector           R  Port report",
      "  V  Set or clear an avoid       X  List the avoids",
      "  K  Explored or avoided sectors L  Read the daily log",
      "  Q  Leave the computer",
  };
  std::string out;
  for (const char* l : kLines) out += Line(Text("1;36m", l));
  con_.Write(out + Sgr(st_, "0m"));
}

}  // namespace qv::sim
