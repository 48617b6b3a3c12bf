#pragma once
// /b and /c: the notes editor on the data file's notes and on the
// configuration's, each saved by its file right after editing.

namespace qv {

// /b: the database notes, then the data file is saved.
void EditDataBaseNotes();
// /c: the configuration notes, then the configuration is saved (not when
// the data file was opened read-only: that run saves nothing).
void EditConfigNotes();

}  // namespace qv
