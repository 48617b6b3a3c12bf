// The StarDock ("S" at the class 9 port's menu): its "Where to?" menu and the
// Federation Shipyards, whose "P" is the shop of class 0 items.
#include <cctype>

#include "sim/screens.h"
#include "sim/session.h"

namespace qv::sim {

// Runs two nested menus, each repeating until a leave key is pressed. StarDock() hands S to
// Shipyards(), whose P opens the same Shop() that ordinary docking uses, so purchases there follow
// the same limits and prices. Leaving the shop returns to the shipyards, and leaving those returns
// to the "Where to?" prompt.
void Session::StarDock() {
  con_.Write(Line(Text("32m", "Landing on Federation StarDock.")) +
             Line(Text("32m", "The Federation welcomes you to the StarDock.")));
  Pause();
  for (;;) {
    con_.EndLine();
    con_.Write("\r\n" + Text("1;33m", "<StarDock>") + Text("0;35m", " Where to? ") +
               Text("1;33m", "(?=Help)") + Text("0;35m", " "));
    const int k = con_.Key();
    // Tested before the menu letters, so a leave key wins. Keys that match nothing are not echoed
    // and bring the prompt back.
    if (LeaveKey(k)) {
      Echo(k);
      con_.Write(Line(Text("32m", "You blast off from the StarDock.")) + Sgr(st_, "0m"));
      return;
    }
    if (std::toupper(k) == 'S') {
      Echo(k);
      Shipyards();
    } else if (k == '?') {
      Echo(k);
      con_.Write(Line(Text("1;33m", "<S>") + Text("0;32m", " The Federation Shipyards")) +
                 Line(Text("1;33m", std::string("<") + (st_.old() ? "L" : "Q") + ">") +
                      Text("0;32m", " Leave the StarDock")) +
                 Sgr(st_, "0m"));
    }
  }
}

void Session::Shipyards() {
  con_.Write(Line(Text("1;33m", "<Federation Shipyards>")) +
             Line(Text("1;33m", "<P>") + Text("0;32m", " Buy Class 0 Items")) +
             Line(Text("1;33m", std::string("<") + (st_.old() ? "L" : "Q") + ">") +
                  Text("0;32m", " Leave the Shipyards")) +
             Sgr(st_, "0m"));
  for (;;) {
    con_.EndLine();
    con_.Write("\r\n" + Text("1;33m", "<Shipyards>") + Text("0;35m", " Your option (?) ? "));
    const int k = con_.Key();
    if (LeaveKey(k)) {
      Echo(k);
      return;
    }
    if (std::toupper(k) == 'P') {
      Echo(k);
      // Shown once on the way in, because Shop() prints the price list only when asked with "?".
      SpecialPortReport();
      Shop();
    }
  }
}

}  // namespace qv::sim
