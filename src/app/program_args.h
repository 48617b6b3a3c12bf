#pragma once
// The program's command line: options, then the data-file number and "N".
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ProgramArgs {
  std::string program = "quorvane";  // argv[0]
  int16_t data_file = 0;             // 0: the player chooses
  bool under_way = false;            // "N": the game is already under way
  std::string line;                  // --line ADDRESS; empty: the configured line
  std::string listen;                // --listen HOST:PORT; empty: QUORVANE.LSN's
  std::vector<std::string> given;    // argv[1..], as typed
  bool help = false;
  bool version = false;
  std::string error;  // set when the command line cannot be used
};

// Reads argv. Options may stand anywhere; the first other argument is the
// data-file number (converted as atoi does), the second counts only when it is
// exactly "N".
ProgramArgs ParseProgramArgs(const std::vector<std::string>& argv);

// The text of --help.
std::string UsageText(const std::string& program);

}  // namespace qv
