#pragma once
// /V: the files of the outside viewers, TWASSIST and TWVIEW, made of the
// game's own text for a fixed series of its displays.
#include <cstdint>
#include <string>

namespace qv {

// Drives the game through the displays of Mode (0 all; 1 the TWASSIST
// opening and the fighters; 2 the sectors; 3 the ports) while the receive
// path copies the game's text into the open files, in the directories that
// TWAssistPath and TWViewPath name. A directory that is not one, or cannot
// be written, is said and its files are not made. The game's questions are
// answered as it asks them; after ESC (or a wait given up) nothing more is
// sent and the game is left where it stands.
void OfflineFiles(int16_t Mode);

// The file of an export kind: the directory (a '/' added when it has none
// at its end), then the data file's name with everything from its first '.'
// replaced by ext (".TXT", ".FTR", ".SCT", ".PRT").
std::string ExportFileName(const char* directory, const char* ext);

}  // namespace qv
