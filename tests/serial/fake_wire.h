#pragma once
// A wire in memory behind a UART model: bytes given to arrive (some damaged),
// bytes sent kept, a line that stops taking bytes, the formats and modem
// control it was set to. Waiting for it passes the test clock's time.
#include <string>
#include <vector>

#include "line/serial_line.h"
#include "platform/clock.h"

namespace qvtest {

struct WireLog {
  std::string sent;                          // what the UART put on the line
  std::vector<qv::LineFormat> formats;       // every SetFormat
  std::vector<std::pair<bool, bool>> modem;  // every (DTR, RTS) set
};

class FakeWire : public qv::SerialWire {
 public:
  FakeWire(WireLog* log, qv::LineFormat found) : log_(log), format_(found) {}
  // Bytes that arrive; damaged[i] gives the error bits of bytes[i] (0 good).
  void Give(const std::string& bytes, std::vector<qv::WireError> damaged = {}) {
    arriving_ = bytes;
    damaged_ = std::move(damaged);
  }
  void Refuse(bool refuse) { refuse_ = refuse; }
  void RefuseFormats(bool refuse) { refuse_formats_ = refuse; }
  void Unplug() { gone_ = true; }

  int Fd() const override { return -1; }
  long Receive(uint8_t* bytes, size_t size) override {
    errors_.clear();
    if (arriving_.empty()) return gone_ ? -1 : 0;
    const size_t n = std::min(size, arriving_.size());
    arriving_.copy(reinterpret_cast<char*>(bytes), n);
    arriving_.erase(0, n);
    for (const qv::WireError& e : damaged_)
      if (e.at < n) errors_.push_back(e);
    damaged_.clear();
    return static_cast<long>(n);
  }
  bool Transmit(uint8_t byte) override {
    if (refuse_) return false;
    log_->sent += static_cast<char>(byte);
    return true;
  }
  void AwaitTransmit(int ms) override { qv::GetClock().NothingToWaitFor(ms); }
  qv::LineFormat Format() const override { return format_; }
  bool SetFormat(const qv::LineFormat& f) override {
    log_->formats.push_back(f);
    if (refuse_formats_) {
      failure_ = "Serial device /dev/fake refuses the rate " + std::to_string(f.rate) + " baud";
      return false;
    }
    format_ = f;
    return true;
  }
  void SetModemControl(bool dtr, bool rts) override { log_->modem.push_back({dtr, rts}); }
  uint8_t ModemStatus() override { return 0xB0; }

 private:
  WireLog* log_;
  qv::LineFormat format_;
  std::string arriving_;
  std::vector<qv::WireError> damaged_;
  bool refuse_ = false, refuse_formats_ = false, gone_ = false;
};

}  // namespace qvtest
