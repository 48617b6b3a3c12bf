// The configuration reader on arbitrary bytes: what it accepts is written
// back in a form that reads back to the same bytes. The line-address side
// file's reader takes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/line_addresses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  qv::ConfigValues values;
  std::string problem;
  if (qv::ParseConfig(bytes, &values, &problem)) {
    if (values.Port < 0 || values.Port > 3 || values.CaptureOn < 0 || values.CaptureOn > 2)
      std::abort();
    std::string once = qv::FormatConfig(values);
    qv::ConfigValues again;
    if (!qv::ParseConfig(std::vector<uint8_t>(once.begin(), once.end()), &again, &problem))
      std::abort();
    if (qv::FormatConfig(again) != once) std::abort();
  }
  qv::LineAddressMap lines = qv::ParseLineAddresses(std::string(bytes.begin(), bytes.end()));
  if (qv::ParseLineAddresses(qv::FormatLineAddresses(lines)) != lines) std::abort();
  return 0;
}
