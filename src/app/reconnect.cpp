#include "app/reconnect.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/program_exit.h"
#include "app/startup.h"
#include "database/line_addresses.h"
#include "line/line.h"
#include "line/line_address.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "platform/wait.h"
#include "recognizers/prompts.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qv {

namespace {

bool NetworkLine() {
  LineAddress parts;
  std::string error;
  return ParseLineAddress(ChosenLineAddress(), &parts, &error) &&
         (parts.kind == LineAddress::Kind::kTelnet || parts.kind == LineAddress::Kind::kTcp);
}

// Waits up to ms of the program's clock for a key; true when one came (or
// the program was asked to stop).
bool KeyWithin(int ms) {
  const int64_t end = GetClock().NowMs() + ms;
  for (;;) {
    if (PlayerKeyWaiting() || TerminationRequested()) return true;
    const int64_t left = end - GetClock().NowMs();
    if (left <= 0) return false;
    WaitForInput(static_cast<int>(left));
  }
}

void Say(const char* colour, const std::string& text) {
  AnsiPrint(colour);
  ConWrite(text);
  AnsiPrint("0m");
  Con().Flush();
}

// The session's state for a new connection: the game's first prompt holds
// the opening dialogue again (the announcement is never posted twice).
void StartAgain() {
  ICmdSent = 0;
  AnnounceOn = 0;
  SendString("!");
}

}  // namespace

int ReconnectPauseMs(int attempt) {
  const int shift = std::clamp(attempt - 1, 0, 16);
  return std::min(1000 << shift, kLongestReconnectPauseMs);
}

Reconnect OfferReconnect() {
  if (TerminationRequested() || !NetworkLine()) return Reconnect::kNotOffered;
  Say("1;31m", "\nConnection to the BBS closed; any automation under way has stopped.\n");
  SaveSession();
  Say("1;33m", "Press R to connect again, any other key to leave: ");
  if (std::toupper(WaitKey()) != 'R') return Reconnect::kDeclined;
  ConWrite("\n");
  for (int attempt = 1;; ++attempt) {
    Async_Close(Port);
    if (OpenSessionLine()) {
      Say("1;32m", "Connected again.\n");
      StartAgain();
      return Reconnect::kConnected;
    }
    if (TerminationRequested() || LineOpenCancelled) return Reconnect::kDeclined;
    const int pause = ReconnectPauseMs(attempt);
    const int seconds = pause / 1000;
    Say("1;33m", "Trying again in " + std::to_string(seconds) +
                     (seconds == 1 ? " second" : " seconds") + "; press a key to stop.\n");
    if (KeyWithin(pause)) {
      if (PlayerKeyWaiting()) WaitKey();
      return Reconnect::kDeclined;
    }
  }
}

}  // namespace qv
