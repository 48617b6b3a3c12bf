#include "app/export_command.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "database/config.h"
#include "database/exchange_json.h"
#include "database/listing_file.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "session/primitives.h"

namespace qv {

namespace {

bool EndsInJson(const std::string& name) {
  if (name.size() < 5) return false;
  std::string end = name.substr(name.size() - 5);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".json";
}

// The file's text, or "" with *why.
std::string ExportText(bool json, std::string* why) {
  // As the next save writes it: at the configured saving level.
  SaveBbsOtherOn = SaveCfgOtherOn;
  DataFileImage image;
  std::string bytes;
  if (!ImageOfDatabase(&image, &bytes, why)) return "";
  return json ? FormatDatabaseJson(image) : FormatListings(image);
}

}  // namespace

void ExportDatabase() {
  AnsiPrint("1;32m");
  ConWrite("\n\nExport the database to which file?  A name ending in .json gets JSON, any\n");
  ConWrite("other the computer's warp and port listings.\n");
  AnsiPrint("1;37m");
  if (!GetInputLine(63) || InputLine[0] == '\0') return;
  const std::string path = InputLine;
  std::error_code ignored;
  std::string why;
  if (std::filesystem::equivalent(path, PathName, ignored)) {
    why = "that is the data file";
  } else if (const std::string text = ExportText(EndsInJson(path), &why); !text.empty()) {
    if (WriteFileAtomically(path, text, &why)) {
      ConPrintf("\n\nThe database is exported to %s.\n", path.c_str());
      return;
    }
  }
  AnsiPrint("1;31m");
  ConPrintf("\n\nUnable to export to %s: %s.\n", path.c_str(), why.c_str());
  AnsiPrint("0m");
}

}  // namespace qv
