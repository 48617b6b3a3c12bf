#pragma once
// Taking over the modem line at start-up: the serial device on the UART of
// Port, opened at the BBS's rate or, at rate 0, with its rate and format as
// another program left them; released at exit without hanging up.
#include <cstdint>
#include <string>

namespace qv {

// Opens Port's UART as the modem set-up does: rate (11 for 115200) with 8
// data bits, no parity and one stop bit, or at 0 as found; a receive ring of
// CommLength / 2 entries and no send ring. False with the error screen shown
// (the port that did not open, or the rate the device refused).
bool InitModem(uint16_t rate);

// The serial: line of device at rate (-1: Baud): the device on COM Port + 1
// with its interrupt line (Irq, else the port's own), then InitModem. False
// with the reason on the screen.
bool OpenSerialSession(const std::string& device, int32_t rate, const std::string& address);

}  // namespace qv
