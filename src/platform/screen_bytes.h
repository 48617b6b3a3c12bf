#pragma once
// The screen as the bytes that draw it again on another terminal (a client of
// the session port that joins, or one whose screen the program took over).
#include <string>

#include "platform/screen_model.h"

namespace qv {

// Clears the terminal, draws every row in its colours (the characters as the
// host sent them, CP437), and leaves the cursor where the model has it, with
// the host's pen, so that what the host sends next lands as it does here.
std::string ScreenBytes(const ScreenModel& model);

}  // namespace qv
