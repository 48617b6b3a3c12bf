#include "app/init_modem.h"

#include "database/config.h"
#include "machine/port_io.h"
#include "platform/console.h"
#include "serial/async.h"
#include "session/primitives.h"

namespace qv {

namespace {

// The interrupt line of each port's UART when the configuration names none.
constexpr int kDefaultIrq[kAsyncPorts] = {4, 3, 4, 3};

bool InBaudTable(uint16_t rate) {
  for (const auto& row : Async_Baud_Table)
    if (row[0] == rate) return true;
  return false;
}

void ShowOpenError(uint16_t rate) {
  AnsiPrint("1;37m");
  ConPrintf("Error opening COM%1d\r\n\n", Port + 1);
  if (rate != 0 && !InBaudTable(rate)) {
    ConPrintf("The rate %u baud is not one the serial port can be set to.\r\n\n", rate);
    return;
  }
  ConWrite("This may be caused by a lack of memory for the communication buffer.  \r\n");
  ConWrite("Try allocating less for this buffer or the scroll back buffer or  \r\n");
  ConWrite("look for other memory conflicts. See README file discussion.\r\n\n");
}

}  // namespace

bool InitModem(uint16_t rate) {
  Con().ClrScr();
  Con().GotoXY(1, 13);
  AnsiPrint("0;37m");
  ConWrite("You should not see this message remain on the screen. \r\n");
  ConWrite("\nIf you do, you must reboot your computer, restart QVN, \r\n");
  ConWrite("change the option about entering the baud rate for each BBS to yes,\r\n");
  ConWrite("reenter the BBS filename, and then enter a baud rate for the BBS.\r\n");
  ConWrite("\nI would appreciate knowing what configuration of computer,\r\n");
  ConWrite("modem and communication software you are using. Please contact\r\n");
  ConWrite("me at one of the addresses in the README2.TXT file.\r\n");
  AsyncInitX(Irq);
  const uint16_t entries = CommLength / 2;
  const int16_t opened = rate != 0 ? Async_Open(Port, rate, 'N', 8, 1, entries, 0)
                                   : AsyncOpenX(Port, 2400, 'N', 8, 1, entries, 0);
  Con().ClrScr();
  if (!opened) {
    ShowOpenError(rate);
    return false;
  }
  if (const Uart* u = UartAt(Async[Port].Base); u && !u->fault().empty()) {
    AnsiPrint("1;37m");
    ConPrintf("Error opening COM%1d\r\n\n%s.\r\n\n", Port + 1, u->fault().c_str());
    Async_ReleaseLine(Port);
    return false;
  }
  return true;
}

bool OpenSerialSession(const std::string& device, int32_t rate, const std::string& address) {
  if (rate < 0) rate = Baud;
  if (rate == 115200) rate = 11;  // the driver's name for 115200
  std::string error;
  auto wire = OpenSerialDevice(device, address, &error);
  if (!wire) {
    ConPrintf("\n%s\n", error.c_str());
    return false;
  }
  if (Port < 0 || Port >= kAsyncPorts) Port = 0;
  const int irq = Irq != 0 ? Irq : kDefaultIrq[Port];
  static constexpr uint16_t kBases[kAsyncPorts] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  InstallUart(kBases[Port], irq, UartKind::k16550, std::move(wire));
  if (rate > 0xFFFF || !InitModem(static_cast<uint16_t>(rate))) {
    if (rate > 0xFFFF)
      ConPrintf("The rate %d baud is not one the serial port can be set to.\n",
                static_cast<int>(rate));
    RemoveUart(kBases[Port]);
    return false;
  }
  return true;
}

}  // namespace qv
