#pragma once
// /D: the player's command shell on the program's own terminal, the line kept
// up meanwhile.
#include <string>

namespace qv {

// The shell /D runs: $SHELL, else $COMSPEC, else /bin/sh.
std::string ShellProgram();

// Saves the data file, hands the terminal to the shell and waits for it to
// end, moving what the BBS sends meanwhile into the receive ring (as far as
// it has room; the rest waits in the system, nothing is lost), then shows the
// screen again exactly as it was. A shell that cannot be started is said on
// the screen; the line stays up either way.
void ShellDOS();

}  // namespace qv
