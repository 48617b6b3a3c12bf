#include "app/menu.h"

#include "app/datafile_selection.h"
#include "database/config.h"
#include "platform/console.h"
#include "session/primitives.h"
#include "session/screen_output.h"

namespace qv {

namespace {

constexpr int kRightHalf = 41;

// The entry drawn last opened the cursor's line and is the table row right
// before the one being drawn: an entry for the right half joins it.
bool right_half_free = false;

bool OpensLine(unsigned char command) {
  return command > 96 || command == '?';
}

// One colour and the texts printed in it, each followed by a line break.
struct NoticeLines {
  const char* colour;
  const char* texts[4];
};

void PrintNotice(const NoticeLines* lines, int count) {
  Con().ClrScr();
  for (int i = 0; i < count; ++i) {
    AnsiPrint(lines[i].colour);
    for (const char* text : lines[i].texts) {
      if (text == nullptr) break;
      ConWrite(text);
      ConWrite("\n");
    }
  }
}

constexpr NoticeLines kAlertLines[] = {
    {"1;32m", {"\n", "Some command mnemonics have been changed at release 5.6.   \n "}},
    {"1;36m",
     {"/V is now used to create the TWVIEW and/or TWASSIST files. ",
      "/F is now used to deploy a single toll fighter. ",
      "/f is now used to display the five closest sectors with your fighters ",
      "   nearest a destination sector. \n"}},
    {"1;35m",
     {"/N is now used to find matching Notation characters entered with /n. ",
      "/m is now used to display a menu of all commands. \n"}},
    {"1;31m",
     {"/& is now used to display the next five closest sectors for /x, /p, /u, etc. ",
      "   and replaces the /X, /P, /U, etc. commands. \n"}},
    {"1;32m",
     {"Also the destination sector for the /d command can be entered following the /",
      "for example /23d, while /330,23d would be entered for the path from 330 to 23 ",
      "when 330 is not current. "}},
};

constexpr NoticeLines kAlert2Lines[] = {
    {"1;32m", {"\nThese command mnemonics have been changed at release 6.0.   \n "}},
    {"1;36m",
     {"\nFunction keys 1 and 2 are used to save and restore the scroll back buffer.",
      "\n/R is now used to initiate the rob credits cycle. "}},
    {"1;32m",
     {"\nAlso the Enter and Del keys can now add or delete lines when using the /b ",
      "or /c commands. If either of those screens are filled with garbage due to a ",
      "bug in 5.6, use the Enter key repeatedly to move the garbage off the screen."}},
};

}  // namespace

bool MenuLists(const CommandRow& row) {
  if (row.menu_text == nullptr) return false;
  return row.letter == kEmptyMenuSlot || row.operation != nullptr;
}

void MenuItem(int16_t Advanced, unsigned char Command, const char* Text) {
  if (Advanced != 0 && AdvancedOn == 0) {
    right_half_free = false;
    return;
  }
  AnsiPrint("1;37m");
  const int row = Con().WhereY();
  if (OpensLine(Command)) {
    Con().GotoXY(1, row + 1);
    right_half_free = true;
  } else {
    Con().GotoXY(kRightHalf, right_half_free ? row : row + 1);
    right_half_free = false;
  }
  if (Command != ' ' && Command != kEmptyMenuSlot) ConPrintf("/%c  ", Command);
  ++MenuIndex;
  AnsiPrint(AnsiMenu[MenuIndex % 7]);
  ConWrite(Text);
}

void DisplayMenu() {
  DisplayMenu(CommandTable());
}

void DisplayMenu(std::span<const CommandRow> table) {
  Con().ClrScr();
  MenuIndex = 0;
  right_half_free = false;
  AnsiPrint("1;37m");
  Con().GotoXY(28, 1);
  ConPrintf("Quorvane %d.%d Menu", MajorRel, MinorRel);
  if (AdvancedOn == 0) {
    Con().GotoXY(28, 2);
    ConWrite("(without advanced commands)");
    Con().GotoXY(1, 3);
  }
  for (const CommandRow& row : table) {
    if (MenuLists(row)) {
      MenuItem(row.advanced ? 1 : 0, row.letter, row.menu_text);
    } else {
      right_half_free = false;
    }
  }
}

// The count is of the showings still to come after this one: the notice
// shows while AlertCount is below 3, and AlertText2 counts each showing.
void AlertText() {
  PrintNotice(kAlertLines, static_cast<int>(std::size(kAlertLines)));
  AnsiPrint("1;33m");
  ConPrintf("\n\nThis screen will be displayed %d more times. \n", 2 - AlertCount);
  AnsiPrint("1;37m");
  ConWrite("\n\nPress any key to continue.\n");
  WaitKey();
}

void AlertText2() {
  ++AlertCount;
  PrintNotice(kAlert2Lines, static_cast<int>(std::size(kAlert2Lines)));
  AnsiPrint("1;33m");
  ConPrintf("\n\n\nThis screen will be displayed %d more times. \n", 6 - AlertCount);
  AnsiPrint("1;37m");
  ConWrite("\n\n\nPress any key to continue.\n");
  WaitKey();
}

void StartUpScreens() {
  if (AlertCount < 3) AlertText();
  if (AlertCount < 6) AlertText2();
  if (InstructionsOn == 0) return;
  DisplayMenu();
  AnsiPrint("1;33m");
  if (AdvancedOn == 0) ConWrite("\n");
  ConWrite("\nPress any key to proceed.  /? will redisplay this menu.");
  WaitKey();
}

}  // namespace qv
