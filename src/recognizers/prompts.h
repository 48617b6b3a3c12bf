#pragma once
// Helpers of the prompt and info recognisers that tests reach directly.
namespace qv {

// The message the program posts once per data file into the game.
inline constexpr char AMessage[] =
    "Quorvane maps the universe as you trade. Don't leave FedSpace without it!";
static_assert(sizeof AMessage == 74, "one line of 73 characters");

// The ship-information holds line with its blanks removed
// ("50-FuelOre=10Organics=5Empty=35"): CurrHolds becomes the last count,
// CurrProduct the last product named other than Empty, or "empty".
void ReadHoldsLine(const char* line);

}  // namespace qv
