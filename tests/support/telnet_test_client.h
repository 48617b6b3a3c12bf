#pragma once
// A small telnet client for tests of the session port: connects on loopback,
// agrees to BINARY, SUPPRESS-GO-AHEAD and the server's ECHO (and refuses the
// rest), and keeps what the server sent both raw and as data. It can also
// stall: a client that never reads, with a small receive buffer.
#include <functional>
#include <string>

namespace qvtest {

class TelnetTestClient {
 public:
  // Connects to 127.0.0.1:port. receive_buffer > 0 sets a small socket
  // receive buffer (a client that falls behind quickly).
  explicit TelnetTestClient(int port, int receive_buffer = 0);
  ~TelnetTestClient();
  TelnetTestClient(const TelnetTestClient&) = delete;
  TelnetTestClient& operator=(const TelnetTestClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Bytes as they stand (telnet commands included).
  void Send(const std::string& bytes);
  // Reads whatever is waiting now, answering negotiations. False once the
  // server has closed the connection.
  bool ReadNow();
  // Runs serve and reads, until data() holds text (true) or the server
  // closed or timeout_ms passed (false).
  bool ReadUntil(const std::function<void()>& serve, const std::string& text, int timeout_ms);
  // Runs serve and reads until the server closes (true) or timeout_ms.
  bool ReadUntilClosed(const std::function<void()>& serve, int timeout_ms);

  bool closed() const { return closed_; }
  // What the server sent: raw, and its data (commands taken out, IAC IAC as
  // one 0xFF, CR NUL as CR).
  const std::string& raw() const { return raw_; }
  const std::string& data() const { return data_; }

 private:
  void Decode(unsigned char b);
  void Answer(unsigned char verb, unsigned char option);

  int fd_ = -1;
  bool closed_ = false;
  std::string raw_, data_;
  int state_ = 0;  // 0 data, 1 after IAC, 2 verb, 3 subnegotiation, 4 IAC in it
  unsigned char verb_ = 0;
  bool after_cr_ = false;
  bool answered_[2][256] = {};
};

}  // namespace qvtest
