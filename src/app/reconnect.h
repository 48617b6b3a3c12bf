#pragma once
// After a network line (telnet, tcp) drops: the session is saved and the
// player is offered to connect again, with growing pauses between attempts.
#include <cstdint>

namespace qv {

// The pause before attempt n (1, 2, ...) after the first failed one: 1, 2,
// 4, ... seconds, at most kLongestReconnectPauseMs.
inline constexpr int kLongestReconnectPauseMs = 60'000;
int ReconnectPauseMs(int attempt);

enum class Reconnect {
  kNotOffered,  // not a network line, or the program was asked to stop
  kDeclined,    // the player left, at the question or during the attempts
  kConnected,   // a new connection is open; the session goes on
};

// The line has closed. For a network line, says so, saves the data file and
// the configuration, and asks whether to connect again; on R tries until a
// connection is made (the opening dialogue then runs again at the game's
// first prompt) or a key stops the attempts.
Reconnect OfferReconnect();

}  // namespace qv
