#pragma once
// The database as the plain warp and port listings of the game computer's
// interrogation mode, and such listings merged into the database as another
// trader's data file merges: sectors never seen take the listed warps and
// ports, nothing else changes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_error.h"
#include "database/datafile.h"
#include "database/listing_lines.h"

namespace qv {

// The warp lines of the sectors with warps, a blank line, the port lines of
// the trading ports (unknown percentages as 0 %).
std::string FormatListings(const DataFileImage& image);

// A listing read for the current database: its warp and port lines.
struct ListingFile {
  std::vector<WarpLine> warps;
  std::vector<PortLine> ports;
  std::vector<std::string> refused;  // "line 7: sector 1200 is outside 1 to 1000"
};
// Reads every line; blank lines and the interrogation prompt (a ':' alone)
// are passed over. A line that is neither, a
// sector outside the universe, a warp outside it or past the seventh, a
// sector listed twice in the same listing: the line is refused. true when
// none is.
bool ReadListingFile(std::string_view text, ListingFile* out);
// Merges a listing with nothing refused; the number of sectors taken over.
// A sector with warps and no port line becomes "emt", as the download makes it.
int16_t MergeListing(const ListingFile& listing);

// True when the file at path can be read, its name does not end in ".QVN"
// and it does not begin as a data file does: a listing, for the merge of
// another trader's data.
bool IsListingFile(const std::string& path);
// Reads the listing at path and merges it into the database; *merged the
// sectors taken over. A listing with a refused line changes nothing: the
// error names the lines.
bool MergeListingFile(const std::string& path, int16_t* merged, DatabaseError* error);

// The listings of the data file at from, written to to.
bool ExportListingFile(const std::string& from, const std::string& to, DatabaseError* error);
// Merges the listing at from into the data file at into; *merged the sectors
// taken over. A listing with a refused line changes nothing: the error names
// the lines.
bool ImportListingFile(const std::string& from, const std::string& into, int16_t* merged,
                       DatabaseError* error);

}  // namespace qv
