#pragma once
// /J writes the database out for other tools: as JSON, or as the game
// computer's warp and port listings.
namespace qv {

// Asks the file's name: one ending in ".json" gets the JSON document, any
// other the listings. The data file itself is refused.
void ExportDatabase();

}  // namespace qv
