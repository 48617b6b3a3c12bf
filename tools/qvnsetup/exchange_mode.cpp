#include "exchange_mode.h"

#include <sys/types.h>

#include <filesystem>
#include <system_error>

#include "database/datafile_lock.h"
#include "database/exchange_json.h"
#include "database/listing_file.h"
#include "script_mode.h"

namespace qv::setup {

namespace {

constexpr const char* kOptions[] = {"--export-json", "--import-json", "--export-listing",
                                    "--import-listing"};

// The lock of a data file about to be replaced; false with *error when
// another run holds it.
bool LockForImport(const std::string& path, std::string* error) {
  pid_t holder = 0;
  std::string problem;
  switch (LockDataFile(path, &holder, &problem)) {
    case LockResult::kLocked:
      return true;
    case LockResult::kInUse:
      *error = path + " is in use by " +
               (holder ? "process " + std::to_string(holder) : std::string("another run")) +
               "; nothing was written.";
      return false;
    case LockResult::kError:
      *error = "Unable to lock " + path + ": " + problem + ".";
      return false;
  }
  return false;
}

}  // namespace

bool IsExchangeOption(const std::string& arg) {
  for (const char* o : kOptions)
    if (arg == o) return true;
  return false;
}

int RunExchange(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() != 3) {
    std::fprintf(err, "qvnsetup: %s wants two file names\n%s", args[0].c_str(),
                 ScriptUsage().c_str());
    return 2;
  }
  const std::string &opt = args[0], &from = args[1], &to = args[2];
  std::error_code ignored;
  if (std::filesystem::equivalent(from, to, ignored)) {
    std::fprintf(err, "qvnsetup: %s and %s are the same file; nothing was written.\n", from.c_str(),
                 to.c_str());
    return 2;
  }
  DatabaseError error;
  bool ok = false;
  int16_t merged = 0;
  if (opt == "--export-json") {
    ok = ExportJsonFile(from, to, &error);
  } else if (opt == "--export-listing") {
    ok = ExportListingFile(from, to, &error);
  } else {
    std::string lock_error;
    if (!LockForImport(to, &lock_error)) {
      std::fprintf(err, "qvnsetup: %s\n", lock_error.c_str());
      return 1;
    }
    ok = opt == "--import-json" ? ImportJsonFile(from, to, &error)
                                : ImportListingFile(from, to, &merged, &error);
    UnlockDataFile();
  }
  if (!ok) {
    std::fprintf(err, "qvnsetup: %s\n", error.message.c_str());
    return 1;
  }
  if (opt == "--import-listing")
    std::fprintf(out, "%d sector(s) merged into %s.\n", merged, to.c_str());
  return 0;
}

}  // namespace qv::setup
