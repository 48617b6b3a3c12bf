#include "app/export_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "automation/computer.h"
#include "database/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "sound/bugle.h"

namespace qv {

namespace {

// The game's answer to K at its command prompt: a question (version 2.00),
// or the listing and the prompt again.
constexpr TextSlot kAfterK[] = {"Scan which", "Command"};

// True when dir names a directory this program may write in; otherwise
// says why, naming the kind of file that is not made.
bool UsableDirectory(const char* kind, const char* dir) {
  struct stat st;
  int error = 0;
  if (::stat(dir, &st) != 0) {
    error = errno;
  } else if (!S_ISDIR(st.st_mode)) {
    error = ENOTDIR;
  } else if (::access(dir, W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error == 0) return true;
  AnsiPrint("1;31m");
  ConPrintf("\nNo %s files are made: %s cannot be written (%s).\n", kind, dir,
            std::strerror(error));
  AnsiPrint("0m");
  return false;
}

// One run of the command. Once a wait has failed (ESC, or the game stayed
// silent) nothing more is sent: keys sent blind could reach the game's
// prompt as commands.
class ExportRun {
 public:
  bool going() const { return going_; }
  void Send(const char* keys) {
    if (going_) SendString(keys);
  }
  bool Wait(const char* text) {
    if (going_ && !WaitFor(text)) going_ = false;
    return going_;
  }
  // 1 "Scan which", 2 "Command", 0 when the sequence stops.
  int16_t AfterK() {
    if (!going_) return 0;
    const int16_t r = LookForMany(kAfterK);
    if (r == 0) going_ = false;
    return r;
  }
  void Pause(int ms) {
    if (going_) Delay(ms);
  }
  // The computer's C, and the keys that leave it: the game's computer is
  // active in between, which the triggers do not see while this runs.
  void EnterComputer() {
    if (going_) in_computer_ = true;
    Send("C");
  }
  void LeaveComputer(const char* keys) {
    if (going_) in_computer_ = false;
    Send(keys);
  }
  bool in_computer() const { return in_computer_; }
  // Enters the computer's interrogation mode, then sends the listing's key.
  void Interrogation(const char* listing) {
    EnterComputer();
    Wait("(?=Help)");
    Pause(500);
    Send(InterString);
    Wait(":");
    Send(listing);
  }

 private:
  bool going_ = true;
  bool in_computer_ = false;
};

// Opens a view file; says so when it cannot.
std::FILE* OpenView(const char* ext, const char* message) {
  const std::string name = ExportFileName(TWViewPath, ext);
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) ConPrintf(message, name.c_str());
  return f;
}

void CloseView() {
  if (ViewFile) std::fclose(ViewFile);
  ViewFile = nullptr;
}

// 5. V, the known sectors and ports (K; version 2.00 asks which), the
// avoided sectors (the computer's X).
void OpeningSection(ExportRun& run) {
  run.Send("V");
  if (run.Wait("(?=Help)")) run.Send("K");
  if (run.AfterK() == 1) {
    run.Send("1");
    if (run.Wait("(?=Help)")) run.Send("K");
    if (run.AfterK() == 1) {
      run.Send("2");
      run.Wait("Command");
    }
  }
  if (run.Wait("(?=Help)")) run.EnterComputer();
  if (run.Wait("(?=Help)")) run.Send("X");
  if (run.Wait("(?=Help)")) run.LeaveComputer("Q");
  run.Wait("(?=Help)");
}

// 6. The deployed fighters (G).
void FighterSection(ExportRun& run, bool view) {
  if (view)
    ViewFile = OpenView(".FTR", "\nUnable to open TWVIEW file using %s as path and filename.\n");
  run.Send("G");
  run.Wait("Command");
  run.Wait("(?=Help)");
  CloseView();
}

// 7. The interrogation mode's warp lines (I).
void SectorSection(ExportRun& run, bool view) {
  run.Interrogation("I");
  if (view && run.going())
    ViewFile = OpenView(".SCT", "\nUnable to open TWVIEW file using %s as path and filename.\n");
  run.Wait(":");
  run.Send("Q");
  run.Wait("(?=Help)");
  run.LeaveComputer("Q");
  run.Wait("Command");
  run.Wait("(?=Help)");
  CloseView();
}

// 8. The interrogation mode's port lines (R).
void PortSection(ExportRun& run, bool view) {
  run.Interrogation("R");
  if (view && run.going())
    ViewFile = OpenView(".PRT", "\nUnable to open TWVIEW .file using %s as path and filename.\n");
  run.Wait(":");
  run.LeaveComputer("QQ");
  run.Wait("(?=Help)");
  CloseView();
}

void ReopenCapture() {
  if (CaptureOn && !OpenCaptureFile(true)) ConWrite("\nUnable to open capture file.\n");
}

}  // namespace

std::string ExportFileName(const char* directory, const char* ext) {
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string name = PathName;
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  return dir + name + ext;
}

void OfflineFiles(int16_t Mode) {
  // 1. Out of the computer first.
  if (ComputerOn) {
    SendString("Q");
    if (!WaitFor("?=Help)?")) return;
    ComputerOn = 0;
  }
  // 2. The kinds of file asked for, in directories that can be written.
  if (TWAssistPath[0] == '\0' && TWViewPath[0] == '\0') {
    ConWrite("\nNo export files: TWAssistPath and TWViewPath are empty (qvnsetup sets them).\n");
    return;
  }
  bool assist = TWAssistPath[0] != '\0' && UsableDirectory("TWASSIST", TWAssistPath);
  const bool view = TWViewPath[0] != '\0' && UsableDirectory("TWVIEW", TWViewPath);
  if (!assist && !view) return;
  if ((Mode == 0 || Mode == 3) && !CraiMsg()) return;
  // 3, 4. The capture file closed meanwhile; the TWASSIST file open throughout.
  CloseCaptureFile();
  if (assist) {
    const std::string name = ExportFileName(TWAssistPath, ".TXT");
    AssistFile = std::fopen(name.c_str(), "w");
    if (!AssistFile) {
      ConPrintf("\nUnable to open TWASSIST file using %s as path and filename.\n", name.c_str());
      assist = false;
    }
  }
  ExportRun run;
  if (assist && (Mode == 0 || Mode == 1)) OpeningSection(run);
  if (assist || view) {
    if (Mode == 0 || Mode == 1) FighterSection(run, view);
    if (Mode == 0 || Mode == 2) SectorSection(run, view);
    if (Mode == 0 || Mode == 3) PortSection(run, view);
  }
  // 9, 10, 11.
  if (AssistFile) std::fclose(AssistFile);
  AssistFile = nullptr;
  ReopenCapture();
  if (!run.going()) {
    ComputerOn = run.in_computer() ? 1 : 0;
    AnsiPrint("1;33m");
    ConWrite("\n\nExport stopped; the game is left where it stands.\n");
    AnsiPrint("0m");
    return;
  }
  Bugle();
}

}  // namespace qv
