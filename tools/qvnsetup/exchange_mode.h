#pragma once
// The setup program's exchange options: a data file exported as JSON or as
// the game computer's listings, and imported from them.
#include <cstdio>
#include <string>
#include <vector>

namespace qv::setup {

// True when args[0] is one of the exchange options.
bool IsExchangeOption(const std::string& arg);
// Runs "--export-json DATAFILE FILE" and the others; the exit status.
int RunExchange(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace qv::setup
