#include "line/line_address.h"

#include <gtest/gtest.h>

#include <string>

#include "line/line.h"

namespace {

using Kind = qv::LineAddress::Kind;

TEST(LineAddressTest, GoodAddresses) {
  struct Case {
    std::string address;
    Kind kind;
    std::string host, port, device;
    int32_t baud;
    std::string command;
  } cases[] = {
      {"telnet://bbs.example.com:2323", Kind::kTelnet, "bbs.example.com", "2323", "", -1, ""},
      {"telnet://bbs.example.com", Kind::kTelnet, "bbs.example.com", "23", "", -1, ""},
      {"telnet://bbs.example.com/", Kind::kTelnet, "bbs.example.com", "23", "", -1, ""},
      {"telnet://[::1]:2002", Kind::kTelnet, "::1", "2002", "", -1, ""},
      {"telnet://[fe80::1]", Kind::kTelnet, "fe80::1", "23", "", -1, ""},
      {"tcp://127.0.0.1:0023", Kind::kTcp, "127.0.0.1", "23", "", -1, ""},
      {"serial:/dev/ttyS0", Kind::kSerial, "", "", "/dev/ttyS0", -1, ""},
      {"serial:/dev/ttyUSB1?baud=2400", Kind::kSerial, "", "", "/dev/ttyUSB1", 2400, ""},
      {"serial:/dev/ttyS0?baud=0", Kind::kSerial, "", "", "/dev/ttyS0", 0, ""},
      {"exec:./twgame --seed 7", Kind::kExec, "", "", "", -1, "./twgame --seed 7"},
      {"exec:ssh -t bbs 'telnet x:y'", Kind::kExec, "", "", "", -1, "ssh -t bbs 'telnet x:y'"},
  };
  for (const Case& c : cases) {
    qv::LineAddress a;
    std::string error;
    ASSERT_TRUE(qv::ParseLineAddress(c.address, &a, &error)) << c.address << ": " << error;
    EXPECT_EQ(a.kind, c.kind) << c.address;
    EXPECT_EQ(a.host, c.host) << c.address;
    EXPECT_EQ(a.port, c.port) << c.address;
    EXPECT_EQ(a.device, c.device) << c.address;
    EXPECT_EQ(a.baud, c.baud) << c.address;
    EXPECT_EQ(a.command, c.command) << c.address;
  }
}

TEST(LineAddressTest, BadAddressesAreRefusedWithTheReason) {
  const std::string use =
      " (use telnet://HOST:PORT, tcp://HOST:PORT, serial:/dev/DEVICE or exec:COMMAND).";
  struct Case {
    std::string address, error;
  } cases[] = {
      {"", "Unknown line address \"\"" + use},
      {"bbs.example.com:23", "Unknown line address \"bbs.example.com:23\"" + use},
      {"ssh://bbs", "Unknown line address \"ssh://bbs\"" + use},
      {"TELNET://bbs", "Unknown line address \"TELNET://bbs\"" + use},
      {"telnet://", "No host in line address \"telnet://\"."},
      {"telnet://:23", "No host in line address \"telnet://:23\"."},
      {"tcp://bbs", "No port in line address \"tcp://bbs\" (use HOST:PORT)."},
      {"tcp://bbs:",
       "Bad port \"?\" in line address \"tcp://bbs:\" (use a number from 1 to 65535)."},
      {"telnet://bbs:0",
       "Bad port \"0\" in line address \"telnet://bbs:0\" (use a number from 1 to 65535)."},
      {"telnet://bbs:65536",
       "Bad port \"65536\" in line address \"telnet://bbs:65536\" (use a number from 1 to 65535)."},
      {"telnet://bbs:telnet",
       "Bad port \"telnet\" in line address \"telnet://bbs:telnet\" (use a number from 1 to "
       "65535)."},
      {"telnet://::1:23", "Put the IPv6 host in brackets in line address \"telnet://::1:23\"."},
      {"telnet://[::1", "Missing ']' after the IPv6 host in line address \"telnet://[::1\"."},
      {"telnet://[::1]x", "Unexpected text after the host in line address \"telnet://[::1]x\"."},
      {"serial:", "No device in line address \"serial:\" (use serial:/dev/DEVICE)."},
      {"serial:?baud=2400",
       "No device in line address \"serial:?baud=2400\" (use serial:/dev/DEVICE)."},
      {"serial:/dev/ttyS0?speed=2400",
       "Bad option \"speed=2400\" in line address \"serial:/dev/ttyS0?speed=2400\" (use "
       "?baud=RATE)."},
      {"serial:/dev/ttyS0?baud=fast",
       "Bad option \"baud=fast\" in line address \"serial:/dev/ttyS0?baud=fast\" (use "
       "?baud=RATE)."},
      {"exec:", "No command in line address \"exec:\" (use exec:COMMAND)."},
      {"exec:  ", "No command in line address \"exec:  \" (use exec:COMMAND)."},
  };
  for (const Case& c : cases) {
    qv::LineAddress a;
    std::string error;
    EXPECT_FALSE(qv::ParseLineAddress(c.address, &a, &error)) << c.address;
    EXPECT_EQ(error, c.error);
    std::string open_error;
    EXPECT_EQ(qv::OpenLine(c.address, 0, &open_error), nullptr) << c.address;
    EXPECT_EQ(open_error, c.error);
  }
}

}  // namespace
