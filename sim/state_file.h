#pragma once
// The game kept in a file (--state), so that a player can come back. A text
// file of tab-separated records; written to a temporary file beside it,
// flushed and renamed over the old one, so that a crash never leaves half a
// game. Reading checks every record and refuses a damaged file.
#include <optional>
#include <string>

#include "sim/game.h"

namespace qv::sim {

std::string SerializeState(const GameState& s);
// nullopt with a message for a damaged or foreign file.
std::optional<GameState> ParseState(const std::string& text, std::string* error);

// false with a message when the file cannot be written; the old file stays.
bool SaveStateFile(const std::string& path, const GameState& s, std::string* error);
// nullopt when the file does not exist (*error empty) or is damaged (*error set).
std::optional<GameState> LoadStateFile(const std::string& path, std::string* error);

}  // namespace qv::sim
