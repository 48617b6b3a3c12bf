// The exchange readers on arbitrary bytes: as a JSON document of the
// database, and as a listing merged into a 1000-sector database.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "database/exchange_json.h"
#include "database/listing_file.h"
#include "database/sectors.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::DataFileImage image;
  std::string problem;
  if (qv::ParseDatabaseJson(text, &image, &problem)) {
    const int16_t n = image.header.num_sectors;
    Check(n >= 1 && image.records.size() == static_cast<size_t>(n));
    for (const qv::DataRecord& r : image.records) {
      Check(qv::ClassIndex(r.port_type) >= 0);
      for (int16_t w : r.warps) Check(w >= 0 && w <= n);
    }
  } else {
    Check(problem.rfind("line ", 0) == 0);
  }

  qv::NumSectors = 1000;
  Check(qv::AllocateArrays());
  qv::InitDatabaseRecords();
  qv::ListingFile listing;
  if (!qv::ReadListingFile(text, &listing)) {
    Check(!listing.refused.empty());
    return 0;
  }
  qv::MergeListing(listing);
  for (int s = 1; s <= qv::NumSectors; ++s) {
    Check(qv::ClassIndex(qv::Sectors[s].PortType) >= 0);
    for (int16_t w : qv::Sectora[s].WarpTo) Check(w >= 0 && w <= qv::NumSectors);
  }
  return 0;
}
