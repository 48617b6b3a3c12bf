#include "app/merge_command.h"

#include "database/listing_file.h"
#include "database/merge.h"
#include "platform/console.h"
#include "session/primitives.h"

namespace qv {

namespace {

// A plain warp and port listing instead of a data file.
void MergeListing(const std::string& path) {
  int16_t merged = 0;
  DatabaseError error;
  if (!MergeListingFile(path, &merged, &error)) {
    ConPrintf("\n\n%s\n", error.message.c_str());
    return;
  }
  ConPrintf("\n\n%d sectors have had warp to and port information added.\n", merged);
}

}  // namespace

void MergeData() {
  if (InputLine[0] == '0') {
    ConPrintf("\n\n%d sectors have had warp to and port information removed.\n\n", UnMerge());
    return;
  }
  Con().ClrScr();
  Con().GotoXY(1, 17);
  AnsiPrint("1;32m");
  ConWrite("\nEnter the merge filename.  If no directory path is specified the current \n");
  ConWrite("directory will be used.  If no extension is specified .QVN will be used.\n");
  AnsiPrint("1;37m");
  if (!GetInputLine(63)) return;
  const std::string path = MergePath(InputLine);
  if (IsListingFile(path)) return MergeListing(path);
  MergeResult result = MergeFile(path);
  if (result.error && result.error->kind == DatabaseError::Kind::kBadWarp) {
    ConPrintf("%s  Press any key.", result.error->message.c_str());
    WaitKey();
    return;
  }
  if (result.error) ConPrintf("\n\n%s \n", result.error->message.c_str());
  if (!result.abandoned)
    ConPrintf("\n\n%d sectors have had warp to and port information added.\n", result.merged);
}

}  // namespace qv
