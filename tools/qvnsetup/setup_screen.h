#pragma once
// The setup program's full-screen editor on the console.
#include <string>

#include "setup_state.h"

namespace qv::setup {

enum class ScreenResult { kSaved, kQuit };

// Edits *state on Con() until the player saves (the files are then written)
// or leaves. A save that fails is said and the editing goes on.
ScreenResult RunSetupScreen(SetupState* state, const std::string& then_start);

}  // namespace qv::setup
