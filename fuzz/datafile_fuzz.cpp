// The data-file reader on arbitrary bytes: as a data file to load, and as
// another trader's file merged into a 1000-sector database.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/datafile.h"
#include "database/merge.h"
#include "database/sectors.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckImage(const qv::DataFileImage& image) {
  const int16_t n = image.header.num_sectors;
  Check(n >= 1 && n <= 5000);
  Check(image.records.size() == static_cast<size_t>(n));
  Check(image.notes.size() == static_cast<size_t>(qv::NoteLinesFor(n)) * 80);
  for (const qv::DataRecord& r : image.records) {
    Check(qv::ClassIndex(r.port_type) >= 0);
    for (int16_t w : r.warps) Check(w >= 0 && w <= n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  qv::DataFileImage image;
  std::string problem;
  if (qv::ParseDataFile(bytes, &image, &problem) == qv::DataFileError::kNone) CheckImage(image);

  qv::NumSectors = 1000;
  Check(qv::AllocateArrays());
  qv::InitDatabaseRecords();
  qv::MergeBytes("fuzz.QVN", bytes);
  for (int s = 1; s <= qv::NumSectors; ++s) {
    Check(qv::ClassIndex(qv::Sectors[s].PortType) >= 0);
    for (int16_t w : qv::Sectora[s].WarpTo) Check(w >= 0 && w <= qv::NumSectors);
  }
  return 0;
}
