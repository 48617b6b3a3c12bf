#include "line/session_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/secret.h"

namespace qv {

namespace {

constexpr char kAskPassword[] = "Password: ";
constexpr char kWrongPassword[] = "\r\nWrong password.\r\n";
constexpr char kWelcome[] = "\r\nQuorvane: you share this session.\r\n";
// The same over the screen just drawn: on its bottom row, the cursor kept.
constexpr char kWelcomeOnScreen[] =
    "\x1b"
    "7\x1b[25;1H\x1b[0;1;33mQuorvane: you share this session.\x1b[K\x1b"
    "8";
constexpr char kTooSlow[] = "\r\nQuorvane: this connection fell too far behind and is closed.\r\n";
constexpr char kFull[] = "Quorvane: no room for another client.\r\n";

// Splits "host:port" or "[v6]:port".
bool SplitAddress(const std::string& address, std::string* host, std::string* port) {
  size_t colon;
  if (!address.empty() && address[0] == '[') {
    const size_t close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':')
      return false;
    *host = address.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    *host = address.substr(0, colon);
  }
  *port = address.substr(colon + 1);
  return !host->empty() && !port->empty() &&
         port->find_first_not_of("0123456789") == std::string::npos && port->size() <= 5;
}

std::string PeerName(const sockaddr_storage& sa) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (sa.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(sa);
    inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
    port = ntohs(in.sin_port);
  } else if (sa.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(sa);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

// Sends what the socket takes at once; the number taken, or -1 when the peer
// is gone.
long SendSome(int fd, const char* bytes, size_t n) {
  const ssize_t sent = send(fd, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return sent;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

// Key sequences a client's terminal sends for the extended keys.
struct SequenceKey {
  const char* tail;  // after ESC
  int scan;
};
constexpr SequenceKey kSequenceKeys[] = {
    {"[A", 0x48},  {"[B", 0x50},  {"[C", 0x4D},  {"[D", 0x4B},  {"[H", 0x47},  {"[F", 0x4F},
    {"OA", 0x48},  {"OB", 0x50},  {"OC", 0x4D},  {"OD", 0x4B},  {"OH", 0x47},  {"OF", 0x4F},
    {"[1~", 0x47}, {"[2~", 0x52}, {"[3~", 0x53}, {"[4~", 0x4F}, {"[5~", 0x49}, {"[6~", 0x51},
    {"OP", 0x3B},  {"OQ", 0x3C},  {"OR", 0x3D},  {"OS", 0x3E}};

// The character that ends an escape sequence a terminal sends.
bool EndsSequence(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '~';
}

}  // namespace

struct SessionPort::Client {
  int id = 0;
  int fd = -1;
  std::string peer;
  bool joined = false;
  bool closing = false;  // only its farewell still to send, then its end to see
  bool shut = false;     // our side of the connection is closed
  bool ended = false;
  TelnetProtocol protocol{TelnetProtocol::Role::kServer};
  std::string out;  // bytes not yet taken by the socket, from out_at
  size_t out_at = 0;
  std::string password;  // typed so far, never shown
  bool after_cr = false;
  std::string sequence;  // an escape sequence begun
};

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool SameSecret(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : ~a[i]));
  return diff == 0;
}

SessionPort::SessionPort() = default;

SessionPort::~SessionPort() {
  for (auto& c : clients_)
    if (c->fd >= 0) close(c->fd);
  if (listen_fd_ >= 0) close(listen_fd_);
}

bool SessionPort::Listen(const std::string& address, const std::string& password_hash,
                         std::string* error) {
  std::string host, port;
  if (!SplitAddress(address, &host, &port)) {
    *error = "The session port \"" + address + "\" is not HOST:PORT.";
    return false;
  }
  if (!IsLoopbackHost(host) && password_hash.empty()) {
    *error = "The session port \"" + address +
             "\" is not a loopback address: it needs a password in the configuration.";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0) {
    *error = "Cannot find the session port's host \"" + host + "\": " + gai_strerror(r) + ".";
    return false;
  }
  int fd = -1, err = 0;
  for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || listen(fd, 8) != 0) {
      err = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *error = "Cannot listen on the session port " + address + ": " + std::strerror(err) + ".";
    return false;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  const std::string name = PeerName(bound);
  bound_port_ = std::atoi(name.substr(name.rfind(':') + 1).c_str());
  listen_fd_ = fd;
  password_ = password_hash;
  events_.push_back({SessionPortEvent::Kind::kListening, 0, name});
  return true;
}

void SessionPort::AddPollFds(std::vector<pollfd>* fds) const {
  if (listen_fd_ >= 0) fds->push_back({listen_fd_, POLLIN, 0});
  for (const auto& c : clients_) {
    const bool waiting = c->out_at < c->out.size();
    fds->push_back({c->fd, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0});
  }
}

void SessionPort::Service() {
  if (listen_fd_ < 0) return;
  Accept();
  for (auto& c : clients_) {
    if (!c->ended) Flush(*c);
    if (!c->ended) ReadFrom(*c);
  }
  Sweep();
}

void SessionPort::Accept() {
  for (;;) {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    const int fd =
        accept4(listen_fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (clients_.size() >= kMaxClients) {
      SendSome(fd, kFull, sizeof kFull - 1);
      close(fd);
      events_.push_back({SessionPortEvent::Kind::kRefused, 0, PeerName(sa)});
      continue;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Client>();
    c->id = next_client_++;
    c->fd = fd;
    c->peer = PeerName(sa);
    Queue(*c, c->protocol.Start());
    if (password_.empty()) {
      Join(*c, false);
    } else {
      Queue(*c, kAskPassword);
    }
    Flush(*c);
    clients_.push_back(std::move(c));
  }
}

void SessionPort::ReadFrom(Client& c) {
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      End(c, SessionPortEvent::Kind::kLeft, "");
      return;
    }
    if (n < 0) return;
    if (c.closing) continue;  // read only to see it go
    std::string data, reply;
    c.protocol.Receive(buf, static_cast<size_t>(n), &data, &reply);
    if (!reply.empty()) Queue(c, reply);
    Typed(c, data);
    if (c.ended || c.closing) return;
    if (c.sequence.size() == 1) {  // an ESC that nothing followed is the key
      c.sequence.clear();
      PushKey(27, c.id);
    }
    Flush(c);
  }
}

void SessionPort::Flush(Client& c) {
  while (c.out_at < c.out.size()) {
    const long sent = SendSome(c.fd, c.out.data() + c.out_at, c.out.size() - c.out_at);
    if (sent < 0) {
      End(c, SessionPortEvent::Kind::kLeft, "");
      return;
    }
    if (sent == 0) break;
    c.out_at += static_cast<size_t>(sent);
  }
  if (c.out_at == c.out.size()) {
    c.out.clear();
    c.out_at = 0;
    // The farewell is out: the client sees the end once it has read it, and
    // the connection closes when it closes its side.
    if (c.closing && !c.shut) {
      shutdown(c.fd, SHUT_WR);
      c.shut = true;
    }
  }
}

void SessionPort::Queue(Client& c, std::string_view bytes) {
  if (c.ended || c.closing) return;
  if (c.out.size() - c.out_at + bytes.size() > kMaxBacklog) {
    End(c, SessionPortEvent::Kind::kDropped, kTooSlow);
    return;
  }
  if (c.out_at > 0 && c.out_at * 2 >= c.out.size()) {  // keep the queue compact
    c.out.erase(0, c.out_at);
    c.out_at = 0;
  }
  c.out += bytes;
}

void SessionPort::Broadcast(const uint8_t* bytes, size_t n) {
  if (clients_.empty()) return;
  // Encoded once for the clients in binary mode and once for the others.
  std::string encoded[2];
  bool made[2] = {false, false};
  for (auto& c : clients_) {
    if (!c->joined) continue;
    const int binary = c->protocol.LocalOn(telnet::kBinary) ? 1 : 0;
    if (!made[binary]) {
      c->protocol.Encode(bytes, n, &encoded[binary]);
      made[binary] = true;
    }
    // Handed to the system in large pieces: by Service, or here once a
    // good part has gathered.
    Queue(*c, encoded[binary]);
    if (c->out.size() - c->out_at >= kSendAt) Flush(*c);
  }
  Sweep();
}

void SessionPort::SendTo(int client, std::string_view bytes) {
  for (auto& c : clients_) {
    if (c->id != client || !c->joined) continue;
    std::string encoded;
    c->protocol.Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &encoded);
    Send(*c, encoded);
  }
  Sweep();
}

void SessionPort::Send(Client& c, std::string_view bytes) {
  if (c.out_at == c.out.size()) {  // nothing queued: straight to the socket
    const long sent = SendSome(c.fd, bytes.data(), bytes.size());
    if (sent < 0) {
      End(c, SessionPortEvent::Kind::kLeft, "");
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
    if (bytes.empty()) return;
  }
  Queue(c, bytes);
  Flush(c);
}

void SessionPort::Typed(Client& c, const std::string& data) {
  for (char ch : data) {
    if (c.ended || c.closing) return;
    const auto b = static_cast<uint8_t>(ch);
    if (c.joined) {
      KeyByte(c, b);
    } else {
      PasswordByte(c, b);
    }
  }
}

void SessionPort::PasswordByte(Client& c, uint8_t b) {
  const bool after_cr = c.after_cr;
  c.after_cr = b == '\r';
  if (b == '\n' && after_cr) return;
  if (b == '\r' || b == '\n') {
    const bool right = SecretMatches(c.password, password_);
    std::fill(c.password.begin(), c.password.end(), '\0');
    c.password.clear();
    if (!right) {
      End(c, SessionPortEvent::Kind::kRefused, kWrongPassword);
      return;
    }
    Join(c, true);
  } else if (b == 8 || b == 127) {
    if (!c.password.empty()) c.password.pop_back();
  } else if (b != 0 && c.password.size() < kMaxPassword) {
    c.password.push_back(static_cast<char>(b));
  }
}

void SessionPort::KeyByte(Client& c, uint8_t b) {
  if (!c.sequence.empty()) {
    SequenceByte(c, b);
    return;
  }
  const bool after_cr = c.after_cr;
  c.after_cr = b == '\r';
  if (b == 27) {
    c.sequence.push_back(static_cast<char>(b));
  } else if (b == '\n') {
    if (!after_cr) PushKey('\r', c.id);  // CR LF and a bare LF are one Enter
  } else if (b == 127) {
    PushKey(8, c.id);
  } else if (b != 0) {  // a NUL would read as the start of an extended key
    PushKey(b, c.id);
  }
}

void SessionPort::SequenceByte(Client& c, uint8_t b) {
  c.sequence.push_back(static_cast<char>(b));
  if (c.sequence.size() == 2 && b != '[' && b != 'O') {
    c.sequence.clear();  // ESC and then an ordinary key
    PushKey(27, c.id);
    KeyByte(c, b);
    return;
  }
  if (c.sequence.size() == 2) return;
  const bool ended = c.sequence[1] == 'O' || EndsSequence(b);
  if (!ended && c.sequence.size() < kMaxSequence) return;
  for (const SequenceKey& k : kSequenceKeys) {
    if (ended && c.sequence.compare(1, std::string::npos, k.tail) == 0) {
      PushKey(0, c.id);
      PushKey(k.scan, c.id);
    }
  }
  c.sequence.clear();  // any other sequence (a cursor report among them) is dropped
}

void SessionPort::Join(Client& c, bool welcome) {
  c.joined = true;
  events_.push_back({SessionPortEvent::Kind::kJoined, c.id, c.peer});
  if (!join_screen_) {
    if (welcome) Queue(c, kWelcome);
    return;
  }
  std::string screen = join_screen_();
  if (welcome) screen += kWelcomeOnScreen;
  std::string encoded;
  c.protocol.Encode(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), &encoded);
  Queue(c, encoded);
}

void SessionPort::PushKey(int key, int client) {
  if (keys_.size() < kMaxKeys) keys_.emplace_back(key, client);
}

bool SessionPort::TakeKey(int* key, int* client) {
  if (keys_.empty()) return false;
  *key = keys_.front().first;
  *client = keys_.front().second;
  keys_.pop_front();
  return true;
}

std::vector<SessionPortEvent> SessionPort::TakeEvents() {
  std::vector<SessionPortEvent> events;
  events.swap(events_);
  return events;
}

size_t SessionPort::JoinedCount() const {
  size_t n = 0;
  for (const auto& c : clients_) n += c->joined;
  return n;
}

void SessionPort::End(Client& c, SessionPortEvent::Kind kind, std::string_view farewell) {
  if (c.ended) return;
  if (c.closing) {  // gone before its farewell: nothing more to say
    c.ended = true;
    return;
  }
  events_.push_back({kind, c.id, c.peer});
  c.joined = false;
  if (farewell.empty()) {
    c.ended = true;
    return;
  }
  // What was queued is given up; the farewell goes as soon as the client
  // takes it, and then the connection is closed.
  c.closing = true;
  c.out.assign(farewell);
  c.out_at = 0;
  Flush(c);
}

void SessionPort::Sweep() {
  for (size_t i = 0; i < clients_.size();) {
    if (!clients_[i]->ended) {
      ++i;
      continue;
    }
    close(clients_[i]->fd);
    clients_.erase(clients_.begin() + static_cast<long>(i));
  }
}

}  // namespace qv
