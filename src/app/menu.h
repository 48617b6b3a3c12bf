#pragma once
// The command menu (/? and at start-up) and the release notices, drawn from
// the command table.
#include <cstdint>
#include <span>

#include "app/command_table.h"

namespace qv {

inline int16_t MenuIndex = 0;  // entries drawn on the current menu, for the colours

// Clears the screen and draws the menu: the title, then two commands to a
// line in the table's order, the advanced ones only with AdvancedOn.
void DisplayMenu();
// The same from another table (tests).
void DisplayMenu(std::span<const CommandRow> table);
// Draws one entry: a lower-case letter, the empty slot and "?" open a line on
// the left, any other command takes the right half of the line that the
// table row before it opened (or of a line of its own when that row was not
// drawn).
void MenuItem(int16_t Advanced, unsigned char Command, const char* Text);
// True when the menu lists the row (AdvancedOn aside): it has menu text, and
// it is the empty slot or a command whose operation is built.
bool MenuLists(const CommandRow& row);

// The two release notices; each waits for a key. AlertText2 counts a showing
// in AlertCount.
void AlertText();
void AlertText2();
// Start-up: the notices while AlertCount is low, then the menu when
// InstructionsOn is set, with a wait for a key.
void StartUpScreens();

}  // namespace qv
