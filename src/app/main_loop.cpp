#include "app/main_loop.h"

#include <string_view>

#include "app/command_line.h"
#include "app/shared_console.h"
#include "platform/console.h"
#include "platform/screen_model.h"
#include "platform/termination.h"
#include "platform/wait.h"
#include "recognizers/sector_display.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "session/triggers.h"

namespace qv {

namespace {

// What a BBS terminal sends for the extended keys the program does not use
// itself: the keys of the terminal type the program announces ("ANSI", the
// terminfo entry ansi: arrows, Insert, Shift-Tab), Delete as DEL (as ANSI-BBS
// terminals send it), the function keys as VT220 and xterm send them. A key
// without a sequence sends nothing: its scan-code byte would be a letter, and
// so a command, to the game.
struct KeySequence {
  int scan;
  std::string_view bytes;
};
constexpr KeySequence kKeySequences[] = {
    {key::kLeft, "\x1b[D"},
    {key::kRight, "\x1b[C"},
    {key::kInsert, "\x1b[L"},
    {key::kDelete, "\x7f"},
    {key::kF3, "\x1bOR"},
    {key::kF4, "\x1bOS"},
    {key::kF5, "\x1b[15~"},
    {key::kF6, "\x1b[17~"},
    {key::kF7, "\x1b[18~"},
    {key::kF8, "\x1b[19~"},
    {key::kF9, "\x1b[20~"},
    {key::kF10, "\x1b[21~"},
    {0x85, "\x1b[23~"},                 // F11
    {0x86, "\x1b[24~"},                 // F12
    {0x0F, "\x1b[Z"},                   // Shift-Tab
    {0x03, std::string_view("\0", 1)},  // Ctrl-2 (Ctrl-@): NUL
};

// A key's bytes in one write, so that a sequence reaches the BBS whole.
void SendKeyBytes(std::string_view bytes) {
  if (Port < 0 || Port >= kAsyncPorts) return;
  BufferDef& b = Async[Port];
  if (!b.line) {  // a UART sends byte by byte
    for (char c : bytes) Async_Send(Port, c);
    return;
  }
  if (b.line_ended) return;
  b.line->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void ExtendedKey(int scan) {
  switch (scan) {
    case key::kF1:
      SaveScroll();
      break;
    case key::kF2:
      RestoreScroll();
      break;
    case key::kHome:
      ScrollHome();
      break;
    case key::kUp:
      ArrowUp();
      break;
    case key::kPgUp:
      PageUp();
      break;
    case key::kEnd:
      ScrollEnd();
      break;
    case key::kDown:
      ArrowDown();
      break;
    case key::kPgDn:
      PageDown();
      break;
    default:
      for (const KeySequence& k : kKeySequences) {
        if (k.scan != scan) continue;
        LeaveScrollView();
        SendKeyBytes(k.bytes);
        break;
      }
      break;
  }
}

}  // namespace

void KeyboardStep() {
  KeysLooked();
  if (!PlayerKeyWaiting()) return;
  AnsiPrint("1;37m");
  AnsiPrint("0m");
  int k = ReadPlayerKey();
  KbData = static_cast<char>(k);
  AnsiPrint("0m");
  if (k == key::kExtended) {
    if (ScrollingOn) EndViewSearchPrompt();
    ExtendedKey(ReadPlayerKey());
    return;
  }
  if (ScrollViewKey(k)) return;
  LeaveScrollView();
  if (k == key::kEsc) {
    AutoGoOn = 0;
  } else if (k == '/' && !SendSlashOn) {
    CheckKey();
  } else {
    Async_Send(Port, static_cast<char>(k));
  }
}

void ReceiveRun() {
  TriggerScan scan;
  for (Receiver rx(Pull::kMainLoop); rx.NextChar();) {
    if (scan.Step(ModemData)) continue;
    rx.Settle();  // the actions see every character up to this one
    scan.Complete();
  }
}

namespace {

// True when the ring holds entries, after a pump if it was empty.
bool LineHasMore() {
  if (Port < 0 || Port >= kAsyncPorts) return false;
  if (Async[Port].Buffer_Used == 0) Async_Pump(Port);
  return Async[Port].Buffer_Used > 0;
}

}  // namespace

bool InputWaiting() {
  return LineHasMore() || PlayerKeyWaiting();
}

bool RunUntilIdle() {
  for (;;) {
    KeyboardStep();
    // The line's chunks one after another until the keyboard's turn.
    do {
      ReceiveRun();
    } while (!KeysDue() && LineHasMore());
    // A line that never runs dry still lets a termination signal end the
    // loop and the screen show what came.
    if (TerminationRequested()) return true;
    if (KeysDue() || PlayerKeyWaiting()) {
      if (KeysDue()) Con().Flush();
      continue;
    }
    AutoSaveWhenQuiet();
    return LineClosed();
  }
}

void MainLoop() {
  while (!RunUntilIdle()) {
    ShowSessionPortNews();
    Con().Flush();
    WaitForInput(-1);
  }
}

}  // namespace qv
