#include "app/notes_commands.h"

#include <algorithm>

#include "app/config_file.h"
#include "app/datafile_selection.h"
#include "database/config.h"
#include "database/datafile_lock.h"
#include "database/sectors.h"
#include "platform/console.h"
#include "session/primitives.h"
#include "settings/notes_editor.h"

namespace qv {

void EditDataBaseNotes() {
  const size_t held = DataBaseNotes.size() / kNoteLineWidth;
  const auto lines =
      static_cast<int16_t>(std::min<size_t>(held, std::max<int16_t>(NumNoteLines, 0)));
  EditNotes(DataBaseNotes.data(), "Data Base Notes", lines);
  SaveData();
}

void EditConfigNotes() {
  EditNotes(ConfigNotes[0], "Configuration File Notes", 20);
  if (ReadOnlyOn) {
    AnsiPrint("1;33m");
    ConWrite("\n\nRead-only run: the configuration notes are not saved.\n\n");
    AnsiPrint("0m");
    return;
  }
  SaveCFGdata();
}

}  // namespace qv
