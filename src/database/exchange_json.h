#pragma once
// The database as a JSON document (docs/database.schema.json): the ship's
// state and the other values of the data file, every sector's record, the
// database notes. Reading it back gives the same data file, and writing that
// again the same document.
#include <string>
#include <string_view>

#include "database/database_error.h"
#include "database/datafile.h"

namespace qv {

// The document of a data file's image.
std::string FormatDatabaseJson(const DataFileImage& image);
// The image a document describes; false with *problem ("line 40: sector 12
// warps: ...") when it is not one: a member missing, unknown or of the wrong
// kind, a value out of range, a sector out of order.
bool ParseDatabaseJson(std::string_view text, DataFileImage* image, std::string* problem);

// The database as its next save would write it: *bytes the data file, *image
// those bytes read back.
bool ImageOfDatabase(DataFileImage* image, std::string* bytes, std::string* problem);

// Exports the data file at from as a document at to.
bool ExportJsonFile(const std::string& from, const std::string& to, DatabaseError* error);
// Makes the data file at to from the document at from, replacing any file
// there; nothing is written when the document is refused or would not read
// back as given (a field the saving level leaves out, a mark a load sets).
bool ImportJsonFile(const std::string& from, const std::string& to, DatabaseError* error);

}  // namespace qv
