#pragma once
// The computer's listings read line by line from the game, and the parts of
// them that are not interrogation-mode lines (computer.h has those).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class ListingRead : int16_t {
  kLine,     // a line, without its line end (lines of blanks are passed over)
  kPrompt,   // the interrogation prompt: ':' first on its line
  kTooLong,  // a line longer than a listing's, dropped
  kFailed,   // ESC, the line closed or silent
};
// Reads the next listing line; a CR or an LF ends it.
ListingRead ReadListingLine(std::string* line);

// Which of two phrases the game sends first: 1 or 2; 0 on ESC or when the
// line drops.
int16_t FirstOf(const char* a, const char* b);

// One line of a plotted route ("1 > 3 > (17) > 610"): the hops appended, 0
// for one outside the universe; *goes_on when it ends on '>', the route going
// on on the next line. false for a line that is no route.
bool ParseRouteLine(std::string_view line, std::vector<int16_t>* hops, bool* goes_on);
// A list of sector numbers separated by blanks or " - "; numbers outside the
// universe are left out. false at anything else.
bool ParseSectorList(std::string_view line, std::vector<int16_t>* sectors);
// Reads a list of sector numbers from the game (blanks, " - " and line ends
// between them) up to the first character of anything else, which ends it
// without a line end (the computer's prompt after the list); numbers outside
// the universe are left out. false on ESC, a closed or silent line.
bool ReadSectorList(std::vector<int16_t>* sectors);

}  // namespace qv
