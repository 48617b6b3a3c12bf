#pragma once
// A telnet server through which other clients share the running session: each
// client that has joined gets the BBS's bytes as they came, and its keys are
// queued for the program as if typed at its own keyboard. Nothing here ever
// blocks: a client that takes its bytes too slowly has them queued up to
// kMaxBacklog, and is dropped when that is not enough.
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line/telnet_protocol.h"

namespace qv {

struct SessionPortEvent {
  enum class Kind : uint8_t { kListening, kJoined, kLeft, kDropped, kRefused };
  Kind kind;
  int client;
  std::string peer;  // "host:port" (the port's own address for kListening)
};

class SessionPort {
 public:
  // Bytes kept for one client before it is dropped.
  static constexpr size_t kMaxBacklog = 256 * 1024;
  // The BBS's bytes gathered for a client before they are sent at once.
  static constexpr size_t kSendAt = 32 * 1024;
  // Keys kept for the program; more are dropped.
  static constexpr size_t kMaxKeys = 4096;
  // Longest password read.
  static constexpr size_t kMaxPassword = 64;
  // Longest escape sequence a client's key may send; longer ones are
  // dropped up to here.
  static constexpr size_t kMaxSequence = 16;
  // Clients at once; more are turned away.
  static constexpr size_t kMaxClients = 16;

  SessionPort();
  ~SessionPort();
  SessionPort(const SessionPort&) = delete;
  SessionPort& operator=(const SessionPort&) = delete;

  // Listens on "HOST:PORT" (IPv4, or IPv6 in brackets; port 0 picks a free
  // one). A non-empty password is asked of every client; an address that is
  // not a loopback one needs it. False with *error when it cannot listen.
  bool Listen(const std::string& address, const std::string& password_hash, std::string* error);
  // The port listened on.
  int BoundPort() const { return bound_port_; }

  // Appends the descriptors to wait on: the listening socket and every
  // client (for writing too while bytes wait for it).
  void AddPollFds(std::vector<pollfd>* fds) const;
  // Accepts, reads and writes whatever is ready, without blocking.
  void Service();

  // The BBS's bytes, to every client that has joined. They leave when
  // kSendAt have gathered, and at the next Service (the waits for input run
  // it when a client can take more).
  void Broadcast(const uint8_t* bytes, size_t n);
  // The program's own screen bytes for one client (ignored when it is gone).
  void SendTo(int client, std::string_view bytes);
  // What a client is sent the moment it joins: the screen as it stands (a
  // welcome after a password then goes on its bottom row).
  void SetJoinScreen(std::function<std::string()> screen) { join_screen_ = std::move(screen); }

  // A key typed at a client (ordinary: its byte; extended: 0, then the scan
  // code as the next key), and the client's number.
  bool HasKey() const { return !keys_.empty(); }
  bool TakeKey(int* key, int* client);
  // The port opened, joins, leaves, drops and refusals since the last call.
  std::vector<SessionPortEvent> TakeEvents();
  // Clients that have joined.
  size_t JoinedCount() const;

 private:
  struct Client;

  void Accept();
  void ReadFrom(Client& c);
  void Flush(Client& c);
  void Queue(Client& c, std::string_view bytes);
  void Send(Client& c, std::string_view bytes);
  void Typed(Client& c, const std::string& data);
  void PasswordByte(Client& c, uint8_t b);
  void KeyByte(Client& c, uint8_t b);
  void SequenceByte(Client& c, uint8_t b);
  void PushKey(int key, int client);
  // Lets the client in: the screen, and after a password the welcome.
  void Join(Client& c, bool welcome);
  void End(Client& c, SessionPortEvent::Kind kind, std::string_view farewell);
  void Sweep();

  int listen_fd_ = -1;
  int bound_port_ = 0;
  int next_client_ = 1;
  std::string password_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::deque<std::pair<int, int>> keys_;
  std::vector<SessionPortEvent> events_;
  std::function<std::string()> join_screen_;
};

// Whether text is a loopback address (127.0.0.0/8, ::1, "localhost").
bool IsLoopbackHost(const std::string& host);
// Compares in time that depends only on the lengths.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace qv
