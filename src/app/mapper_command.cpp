#include "app/mapper_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/config_file.h"
#include "app/program_exit.h"
#include "database/config.h"
#include "database/datafile.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

constexpr const char kSetupName[] = "qvnsetup";
constexpr const char kMapperName[] = "qvnmaper";

// This program's file name without directory and extension.
std::string OwnName(const char* arg_list) {
  std::string name = arg_list ? arg_list : "quorvane";
  name.erase(0, name.rfind('/') + 1);
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Leaves the game's computer prompt, so that the game waits at its own.
void LeaveComputer() {
  if (!ComputerOn) return;
  SendString("Q");
  WaitFor("?=Help)?");
  ComputerOn = 0;
}

// y, n or Enter (yes), echoed.
bool AnswerIsYes() {
  for (;;) {
    const int key = WaitKey();
    if (key == key::kEnter) return true;
    const int lowered = std::tolower(static_cast<unsigned char>(key));
    if (lowered != 'y' && lowered != 'n') continue;
    ConPrintf("%c", lowered);
    return lowered == 'y';
  }
}

void SayStartError(int error, const std::string& mapper, const char* arg_list) {
  AnsiPrint("1;31m");
  ConPrintf("\nExecl error: %s\n", std::strerror(error));
  ConPrintf("%s  %s\n\n", mapper.c_str(), OwnName(arg_list).c_str());
  AnsiPrint("0m");
}

}  // namespace

std::string MapperProgramPath(const char* arg_list) {
  std::string path = SetupProgramPath(arg_list);
  path.resize(path.size() - (sizeof kSetupName - 1));
  return path + kMapperName;
}

std::vector<std::string> MapperArgs(const std::string& mapper, const char* arg_list,
                                    int16_t file_num, int16_t sector) {
  return {mapper, OwnName(arg_list), std::to_string(file_num), std::to_string(sector), "1"};
}

int MapperStartError(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

void MapUniverse(int16_t sector, const char* arg_list) {
  // MapRoot is 0 in a data file that never had it set; the root is then 1.
  if (sector < 1) sector = 1;
  // 1. Out of the game's computer.
  LeaveComputer();
  // 2. The question.
  AnsiPrint("1;31m");
  ConWrite("\n\nAre you sure you want to initiate the Universe Mapping \n");
  ConPrintf("feature using %d as the root sector?  (y/n, Enter=Yes)\n\n", sector);
  AnsiPrint("1;37m");
  // 3. The answer.
  if (!AnswerIsYes()) {
    AnsiPrint("0m");
    ConWrite("\n");
    return;
  }
  // A mapper that cannot start is said before anything is shut down.
  const std::string mapper = MapperProgramPath(arg_list);
  if (int error = MapperStartError(mapper); error != 0) {
    SayStartError(error, mapper, arg_list);
    return;
  }
  std::vector<std::string> args = MapperArgs(mapper, arg_list, FileNum, sector);
  // 4. Everything shut down as at program end, the line left up.
  ++Sessions;
  const bool saved = ExitBody();
  AnsiPrint("0m");
  if (!saved) {
    ConWrite("\nPress any key to exit.\n");
    WaitKey();
    EndProgram(1);
  }
  // 5. The mapper in this program's place.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Con().Flush();
  Con().Suspend();
  std::fflush(nullptr);
  ::execv(mapper.c_str(), argv.data());
  // 6. Too late to carry on: the database and the line are gone.
  const int error = errno;
  Con().Resume();
  SayStartError(error, mapper, arg_list);
  EndProgram(1);
}

}  // namespace qv
