// The telnet state machine on raw server bytes, split where the first byte
// says: decoding never lengthens the stream, answers stay bounded, and what we
// encode decodes back to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "line/telnet_protocol.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "telnet: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t split = data[0] % size;
  const uint8_t* in = data + 1;
  size_t n = size - 1;
  if (split > n) split = n;

  qv::TelnetProtocol p;
  p.Start();
  std::string decoded, reply;
  p.Receive(in, split, &decoded, &reply);
  p.Receive(in + split, n - split, &decoded, &reply);
  if (decoded.size() > n) Fail("decoded more bytes than arrived");
  // The longest answer to one three-byte command is WILL NAWS and its report.
  if (reply.size() > 6 * n) Fail("answers out of proportion");

  // Outside binary mode, encoding and decoding are inverse.
  qv::TelnetProtocol plain;
  std::string wire, back, ignored;
  plain.Encode(in, n, &wire);
  qv::TelnetProtocol reader;
  reader.Receive(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), &back, &ignored);
  if (back != std::string(reinterpret_cast<const char*>(in), n))
    Fail("encoding does not decode back");
  if (!ignored.empty()) Fail("our own data read as negotiation");
  return 0;
}
