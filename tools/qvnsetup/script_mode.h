#pragma once
// The setup program without a screen: settings from the command line.
#include <string>
#include <vector>

namespace qv::setup {

// Runs the options (argv after "--script"); returns the exit status. Output
// and errors go to out and err.
int RunScript(const std::vector<std::string>& args, const char* self, std::FILE* out,
              std::FILE* err);

std::string ScriptUsage();

}  // namespace qv::setup
