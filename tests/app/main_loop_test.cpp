// The main loop and the trigger scanner against a scripted game.
#include "app/main_loop.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/sectors.h"
#include "platform/headless_console.h"
#include "platform/screen_model.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "session/triggers.h"
#include "support/fixture.h"

namespace qvtest {
namespace {

using namespace qv;

// Gives each test a 1000-sector database and an allocated scroll-back, since the loop stores the
// characters it receives and the triggers write into the sectors.
class MainLoopTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakeDatabase(1000);
    ASSERT_TRUE(AllocateScrollBuffer());
  }
  // The game prints text; the loop runs until nothing more comes.
  bool Play(const std::string& text) {
    // The result is RunUntilIdle's: true once the line has closed, false while it is open but
    // silent. A scripted line closes after its text unless KeepOpen(true) or a rule still waiting
    // for its keys holds it open.
    line->Give(text);
    return RunUntilIdle();
  }
};

// A sector of 0 afterwards means that the trigger did not fire. The opening must match character
// by character, blanks included, while colour sequences inside it are left out of the comparison.
TEST_F(MainLoopTest, TriggerZeroNeedsItsExactOpening) {
  struct Case {
    const char* text;
    int16_t sector;  // CurrSector afterwards
  } cases[] = {
      {"SSector  : 5 in uncharted space.\r\n", 0},              // the extra S breaks the match
      {"xSector  : 5 in uncharted space.\r\n", 5},              // any other letter does not
      {"Sector   : 5 in uncharted space.\r\n", 0},              // three blanks
      {"Sector  \x1b[33m: \x1b[36m5\x1b[0m in space.\r\n", 5},  // colour is transparent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Drops any half-finished match from the case before, which could otherwise join up with this
    // case's first characters.
    ResetTriggerState();
    CurrSector = 0;
    // The line of the previous case closed after its text, so each case needs a new one.
    line = InstallScriptedLine();
    Play(c.text);
    EXPECT_EQ(CurrSector, c.sector);
  }
}

TEST_F(MainLoopTest, OverlappingComputerTriggersBothComplete) {
  SendSlashOn = 1;
  line->KeepOpen(true);
  // After this text the shorter trigger has fired and the longer one stands at 14 of its 16
  // characters. Completing the first must not reset the second, or the "at" that follows could not
  // finish it.
  Play("<Computer activ");
  EXPECT_EQ(SendSlashOn, 0);  // "Computer" at its 8th character
  EXPECT_EQ(ComputerOn, 0);
  line->KeepOpen(false);
  Play("ated>\r\n");
  EXPECT_EQ(ComputerOn, 1);  // "Computer activat" at its 16th
}

TEST_F(MainLoopTest, TriggerSplitOverReceiveStepsWithAKeyBetween) {
  std::strcpy(CurrProduct, "Organics");
  line->KeepOpen(true);
  // Stops in the middle of the trigger's text. The position reached has to outlive the return of
  // RunUntilIdle and the handling of a key, neither of which is text from the game.
  Play("Ferrengi ta");
  console.PushKeys("a");
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "a");
  line->KeepOpen(false);
  Play("ke all your cargo!\r\n");
  EXPECT_STREQ(CurrProduct, "empty");
}

TEST_F(MainLoopTest, LaterTriggersSeeTheLastCharacterAnActionRead) {
  // "Planet #" reads a number; the 'D' that ends it starts "DESTROYED the Star".
  std::memcpy(Sectors[45].PortType, "SBS", 4);
  // The number reader has already taken the 'D' off the line when it fails. The triggers that come
  // later in the scan must still be shown that character, or they would start at "ESTROYED" and
  // the port in sector 45 would stay "SBS".
  Play("Planet #7DESTROYED the Starport in sector 45.\r\n");
  EXPECT_EQ(OnPlanetNumber, 0);  // the read failed on the capital
  EXPECT_STREQ(Sectors[45].PortType, "emt");
}

TEST_F(MainLoopTest, CharactersAnActionConsumesAreNotScanned) {
  std::strcpy(CurrProduct, "Organics");
  // The reader started by "Sector  :" goes on through the port line to the warps and takes the
  // Ferrengi line on its way. The scanner never sees that line, so the cargo is kept.
  Play(
      "Sector  : 9 in space.\r\nPorts   : X, Class 1 (BBS)\r\nFerrengi take all\r\n"
      "Warps to Sector(s) :  10\r\n");
  EXPECT_EQ(CurrSector, 9);
  EXPECT_EQ(Sectora[9].WarpTo[0], 10);
  EXPECT_STREQ(CurrProduct, "Organics");
}

TEST_F(MainLoopTest, CompletedTriggerResetsOnTheNextCharacterEvenNul) {
  AutoLaunchOn = 1;
  line->KeepOpen(true);
  Play("Probe Destroyed!");
  EXPECT_EQ(AutoLaunchOn, 0);
  // Set again so that a second run of the action, which would clear it, can be noticed.
  AutoLaunchOn = 1;
  line->KeepOpen(false);
  // The length is given because a plain "\0" literal would make an empty string and no character
  // would arrive at all.
  Play(std::string("\0", 1));
  EXPECT_EQ(AutoLaunchOn, 1);  // the action ran once only
  EXPECT_EQ(ScanIndex[29], 0);
}

// Each row prepares some state, plays one text and checks the state and the exact keys sent, where
// "" means that nothing may go out. Several rows come in pairs that differ in one condition:
// sector 456 is taken but 4560 is beyond the database, so CurrSector stays 7. A product name is
// cut to nine letters, so "Antimatterplasma" becomes "Antimatte".
TEST_F(MainLoopTest, SmallTriggerActions) {
  struct Case {
    const char* name;
    const char* text;
    // Plain function pointers suffice because the lambdas capture nothing; they work on the
    // session globals alone.
    void (*before)();
    bool (*after)();
    const char* sent;
  } cases[] = {
      {"holds sold",
       "How many holds of Fuel Ore do you want to sell [50]? \r\nAgreed, 50 units.\r\n"
       "You have 1,000 credits and 50 empty cargo holds.\r\n",
       [] { std::strcpy(CurrProduct, "Fuel Ore"); },
       [] { return std::strcmp(CurrProduct, "empty") == 0; }, ""},
      {"holds bought",
       "How many holds of Fuel Ore do you want to buy [20]? \r\nAgreed, 20 units.\r\n"
       "You have 1,000 credits and 0 empty cargo holds.\r\n",
       [] {}, [] { return std::strcmp(CurrProduct, "Fuel Ore") == 0; }, ""},
      {"holds of equipment",
       "How many holds of Equipment do you want to buy [20]? \r\nAgreed, 20 units.\r\n"
       "You have 1,000 credits and 0 empty cargo holds.\r\n",
       [] {}, [] { return std::strcmp(CurrProduct, "Equipment") == 0; }, ""},
      {"holds left", "How many holds of Organics do you want to leave ([30] on board) ? ", [] {},
       [] { return std::strcmp(CurrProduct, "empty") == 0; }, ""},
      {"long product word",
       "How many holds of Antimatterplasma do you want to buy? \r\nAgreed, 5 units.\r\n"
       "You have 1,000 credits and 0 empty cargo holds.\r\n",
       [] {}, [] { return std::strcmp(CurrProduct, "Antimatte") == 0; }, ""},
      {"holo scan", "Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D] ",
       [] { ProcessedCount = 4, Sectors[3].Switch2 = ProcessedSw; },
       [] { return HoloScanActiveOn == 1 && ProcessedCount == 0 && Sectors[3].Switch2 == 0; }, ""},
      {"probe", "Ether Probe loaded in launch tube, 4 remaining.\r\n", [] {},
       [] { return HoloScanActiveOn == 1; }, ""},
      {"search date", "Input search date (MM/DD/YY) : ", [] {}, [] { return SendSlashOn == 1; },
       ""},
      {"blast off", "You blast off from the StarDock.\r\n", [] {}, [] { return true; }, "I"},
      {"busted", "you suddenly remember the guards\r\n", [] { CurrSector = 12; },
       [] { return (Sectors[12].Switch & BustedSw) != 0; }, ""},
      {"busted nowhere", "you suddenly remember the guards\r\n", [] { CurrSector = 0; },
       [] { return (Sectors[0].Switch & BustedSw) == 0; }, ""},
      {"fighters destroyed", "You destroyed all the fighters.\r\n",
       [] { PortReportOn = 1, CurrSector = 8, std::memcpy(Sectors[8].PortType, "BSB", 4); },
       [] { return std::strcmp(Sectors[8].Percentage, "xxx") == 0; }, ""},
      {"fighters destroyed, no port report", "You destroyed all the fighters.\r\n",
       [] { CurrSector = 8, std::memcpy(Sectors[8].PortType, "BSB", 4); },
       [] { return std::strcmp(Sectors[8].Percentage, "   ") == 0; }, ""},
      {"colonists aboard", "The Colonists file aboard your ship.\r\n",
       [] { std::strcpy(CurrProduct, "empty"); },
       [] { return std::strcmp(CurrProduct, "Colonists") == 0; }, ""},
      {"colonists do not replace cargo", "The Colonists file aboard your ship.\r\n",
       [] { std::strcpy(CurrProduct, "Organics"); },
       [] { return std::strcmp(CurrProduct, "Organics") == 0; }, ""},
      {"colonists out", "Colonists jettisoned.\r\n", [] { std::strcpy(CurrProduct, "Colonists"); },
       [] { return std::strcmp(CurrProduct, "empty") == 0; }, ""},
      {"last time on skips to the turns",
       "This is your last time on: 01/05/28 Ferrengi take all You have 250 turns this "
       "Stardate.\r\n",
       [] { std::strcpy(CurrProduct, "Organics"); },
       [] { return std::strcmp(CurrProduct, "Organics") == 0; }, ""},
      {"planet moved", "Planet is now in sector 456.\r\n", [] {}, [] { return CurrSector == 456; },
       ""},
      {"planet moved out of range", "Planet is now in sector 4560.\r\n", [] { CurrSector = 7; },
       [] { return CurrSector == 7; }, ""},
      {"stop manually", "Stop in this sector (Y,N) [N] ? ", [] {}, [] { return true; }, ""},
      {"stop during go-to", "Stop in this sector (Y,N) [N] ? ", [] { AutoGoOn = 1; },
       [] { return true; }, "Y"},
      {"any planet's number is not the home planet's", "Planet #3 in sector 234: Home Base\r\n",
       [] {}, [] { return OnPlanetNumber == 0; }, ""},
      {"port destroyed", "The Ferrengi have DESTROYED the Starport in sector 456.\r\n",
       [] {
         // Four bytes copy the three letters and the closing NUL, which strcmp needs later.
         std::memcpy(Sectors[456].PortType, "SSB", 4);
         std::memcpy(Sectors[456].Percentage, "987", 4);
       },
       [] {
         // Both fields have to change: a type of "emt" with the old "987" left beside it would
         // still show a percentage for a port that is gone.
         return std::strcmp(Sectors[456].PortType, "emt") == 0 &&
                std::strcmp(Sectors[456].Percentage, "   ") == 0;
       },
       ""},
      {"port destroyed, unreadable number",
       "The Ferrengi have DESTROYED the Starport in sector 456!\r\n",
       [] { std::memcpy(Sectors[456].PortType, "SSB", 4); },
       [] { return std::strcmp(Sectors[456].PortType, "SSB") == 0; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    MakeDatabase(1000);
    line = InstallScriptedLine();
    // Kept open so that a reader which waits for more text is not ended by a closing line instead.
    line->KeepOpen(true);
    // Has to come after the reset and MakeDatabase, which would overwrite the sectors and globals
    // it sets.
    c.before();
    Play(c.text);
    EXPECT_TRUE(c.after());
    EXPECT_EQ(line->sent(), c.sent);
  }
}

// Trading by hand: the product in the holds changes only when a trade
// completes, the lot agreed and then the status line.
TEST_F(MainLoopTest, HoldsChangeOnlyWhenATradeByHandCompletes) {
  // The pieces below are joined into whole dialogues. The question names the product, "Agreed"
  // fixes the lot, and the status line with the credits completes the trade.
  const std::string sell =
      "\r\nWe are buying up to 2300.  You have 20 in your holds.\r\n"
      "How many holds of Fuel Ore do you want to sell [20]? ";
  const std::string buy =
      "\r\nWe are selling up to 1200.  You have 0 in your holds.\r\n"
      "How many holds of Equipment do you want to buy [20]? ";
  // Followed by a refusal instead of the status line, this leaves the holds as they were: "Fuel
  // Ore" stays after a broken-off sale.
  const std::string agreed = "\r\nAgreed, 20 units.\r\n\r\nWe'll buy them for 300 credits.\r\n";
  // Its last line is also printed by a port report. Without an agreed lot before it, as in the row
  // where the question was answered 0, it must change nothing.
  const std::string taken =
      "Your offer [300] ? \r\nWe'll take them.\r\n\r\n"
      "You have 1,300 credits and 20 empty cargo holds.\r\n";
  const std::string prompt = "\r\nCommand [TL=00:00:00]:[234] (?=Help)? : ";
  const struct {
    const char* name;
    const char* before;
    // In the last row the sale is answered 0, so "Organics" stays for the moment; the purchase is
    // then agreed and completed, and the product becomes "Equipment". In the first row the sale
    // completes and the purchase does not, which leaves "empty".
    std::string text;
    const char* after;
  } cases[] = {
      {"sold, the purchase answered 0", "Fuel Ore", sell + agreed + taken + buy + "0\r\n" + prompt,
       "empty"},
      {"purchase answered 0", "Organics", buy + "0\r\n" + prompt, "Organics"},
      {"purchase broken off", "empty",
       buy + agreed + "Your offer [300] ? \r\nGet lost...\r\n" + prompt, "empty"},
      {"sale broken off", "Fuel Ore",
       sell + agreed + "Your offer [300] ? \r\nWe're not interested.\r\n" + prompt, "Fuel Ore"},
      {"question answered 0, the next port's report", "Organics",
       buy + "0\r\n" + prompt + "PT\r\nYou have 1,300 credits and 20 empty cargo holds.\r\n",
       "Organics"},
      {"sale declined, purchase made", "Organics", sell + "0\r\n" + buy + agreed + taken,
       "Equipment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    MakeDatabase(1000);
    line = InstallScriptedLine();
    line->KeepOpen(true);
    ICmdSent = 1;  // past the opening dialogue
    std::strcpy(CurrProduct, c.before);
    Play(c.text);
    EXPECT_STREQ(CurrProduct, c.after);
  }
}

TEST_F(MainLoopTest, KeysGoToTheBbsExceptEscSlashAndScrollKeys) {
  line->KeepOpen(true);
  AutoGoOn = 1;
  ScrollingOn = 1;
  // The three ordinary keys go out as typed. ESC is kept back and ends both the automatic travel
  // and the scroll-back view.
  console.PushKeys("ab\r\x1b");
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "ab\r");
  EXPECT_EQ(AutoGoOn, 0);
  EXPECT_EQ(ScrollingOn, 0);

  line->ClearSent();
  ScrollingOn = 1;
  // End comes before Down and PgDn so that those two are pressed outside the view; if they opened
  // it again, ScrollingOn would be 1 at the end.
  for (int scan :
       {key::kF1, key::kF2, key::kHome, key::kUp, key::kPgUp, key::kEnd, key::kDown, key::kPgDn})
    console.PushExtended(scan);
  RunUntilIdle();
  std::remove("scroll.txt");  // written by F1
  EXPECT_EQ(line->sent(), "");
  EXPECT_EQ(ScrollingOn, 0);  // End left the view; Down and PgDn do nothing outside it
}

// Extended keys the program does not use go out as a terminal sends them,
// never as their scan-code byte (Delete's 'S' was a long-range scan).
TEST_F(MainLoopTest, OtherExtendedKeysSendTheTerminalsSequence) {
  struct Case {
    const char* name;
    int scan;
    // A std::string and not a char pointer, because Ctrl-2 sends one NUL byte: that has length 1
    // and counts as a key sent, while "" stands for a key that sends nothing.
    std::string sent;
  } cases[] = {
      {"Left", key::kLeft, "\x1b[D"},     {"Right", key::kRight, "\x1b[C"},
      {"Insert", key::kInsert, "\x1b[L"}, {"Delete", key::kDelete, "\x7f"},
      {"F3", key::kF3, "\x1bOR"},         {"F4", key::kF4, "\x1bOS"},
      {"F5", key::kF5, "\x1b[15~"},       {"F10", key::kF10, "\x1b[21~"},
      {"F11", 0x85, "\x1b[23~"},          {"F12", 0x86, "\x1b[24~"},
      {"Shift-Tab", 0x0F, "\x1b[Z"},      {"Ctrl-2", 0x03, std::string(1, '\0')},
      {"keypad centre", 0x4C, ""},        {"unknown", 0x99, ""},
  };
  line->KeepOpen(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line->ClearSent();
    // Set for every case, since a key that was sent has cleared it.
    ScrollingOn = 1;
    console.PushExtended(c.scan);
    RunUntilIdle();
    EXPECT_EQ(line->sent(), c.sent);
    EXPECT_EQ(ScrollingOn, c.sent.empty() ? 1 : 0) << "a key sent leaves the scroll-back";
  }
}

TEST_F(MainLoopTest, SlashGoesToTheBbsWhileAMessageIsTyped) {
  line->KeepOpen(true);
  // This prompt means that the player is writing to others, so a slash is part of the message and
  // must not open the command line. "Transmission sent." below ends that state.
  Play("Enter message :");
  console.PushKeys("/");
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "/");
  Play("Transmission sent.\r\n");
  line->ClearSent();
  console.PushKeys("/+");
  RunUntilIdle();
  EXPECT_EQ(line->sent(), "");  // the command line took it
  EXPECT_EQ(Factor, 16);
}

TEST_F(MainLoopTest, KeysWaitingWhenTheLineClosesAreStillHandled) {
  line->Give("abc");
  // The line closes after "abc", yet both kinds of key must still be used up: x and y as ordinary
  // keys, and /+ as a command, which shows in Factor.
  console.PushKeys("xy/+");
  EXPECT_TRUE(RunUntilIdle());
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(Factor, 16);
}

TEST_F(MainLoopTest, ALineClosedInTheMiddleOfADisplayEndsTheReader) {
  // The sector number is already complete when the line closes, so it is kept. The reader then
  // looks for the port line and has to stop at the closed line instead of waiting for it.
  EXPECT_TRUE(Play("Sector  : 5 in spa"));
  EXPECT_EQ(CurrSector, 5);
  EXPECT_STREQ(Sectors[5].PortType, "une");  // the port search ended: nothing learnt
}

TEST_F(MainLoopTest, IdleOpenLineReturnsWithoutClosing) {
  line->KeepOpen(true);
  EXPECT_FALSE(RunUntilIdle());
  line->KeepOpen(false);
  EXPECT_TRUE(RunUntilIdle());
}

// The BBS stops in the middle of an escape sequence: the loop goes idle, keys
// still go out, and the sequence's end is no text for the triggers.
TEST_F(MainLoopTest, UnfinishedEscapeSequenceLeavesTheLoopIdle) {
  line->When("never sent", "");  // open while nothing more arrives
  // The sequence has its parameters but no final letter. The loop must return and keep the
  // unfinished state for the next text.
  EXPECT_FALSE(Play("Hello\r\n\x1b[1;3"));
  console.PushKeys("k");
  EXPECT_FALSE(RunUntilIdle());
  EXPECT_EQ(line->sent(), "k");
  // The first S is the final letter of the pending sequence, so the scanner sees "Sector  : 5" and
  // matches. Taken as text, it would make "SSector", which does not match, and the sector would
  // not become 5.
  Play("SSector  : 5 in space.\r\nWarps to Sector(s) :  6\r\n");
  EXPECT_EQ(CurrSector, 5) << "the first S ended the sequence";
}

// Keys the player types some time after a trigger began to read.
class LateKeys : public RecordingConsole {
 public:
  LateKeys(TestClock* clock, int64_t at, std::string keys)
      : clock_(clock), at_(at), keys_(std::move(keys)) {}
  // The keys are queued at the first look at the keyboard once the clock has reached at_. The
  // exchange empties keys_ in the same step, so they are typed once only.
  bool KeyPressed() override {
    if (!keys_.empty() && clock_->NowMs() >= at_) PushKeys(std::exchange(keys_, ""));
    return RecordingConsole::KeyPressed();
  }

 private:
  // Borrowed from the fixture, not owned; it has to outlive this console.
  TestClock* clock_;
  int64_t at_;
  std::string keys_;
};

// A trigger whose follow-up never comes ("turns this Stardate." after "your
// last time on:") no longer freezes the terminal: its reader gives up after
// ReadTimeout seconds, and the keys typed meanwhile reach the game after it.
TEST_F(MainLoopTest, AReaderWhoseTextNeverComesKeepsThePlayersKeys) {
  // Five seconds falls inside the 30-second wait, so the keys arrive while the reader has control
  // and not the main loop.
  LateKeys keys(&clock, 5000, "Dx");
  SetConsole(&keys);
  line->When("never sent", "");  // open, and silent
  EXPECT_FALSE(Play("Welcome back. This is your last time on: 01/05/28\r\n"));
  // Test time moves only with the waiting, so exactly 30000 ms shows that there was one full
  // timeout and no second one.
  EXPECT_EQ(clock.NowMs(), 30000);
  EXPECT_EQ(line->sent(), "Dx");
  EXPECT_NE(keys.output().find("Waited 30 s for \"turns this Stardate.\""), std::string::npos);
}

TEST_F(MainLoopTest, HostileTextLeavesTheLoopResponsive) {
  std::string junk;
  // 7 and 256 have no common factor, so every 256 steps go through all byte values, among them
  // NUL, ESC and backspace.
  for (int i = 0; i < 100000; ++i) junk += static_cast<char>(i * 7 % 256);
  // An escape sequence with a 3000-digit parameter, followed by 300 more parameters, far beyond
  // what a real one carries.
  junk += "\x1b[" + std::string(3000, '1') + ";";
  for (int i = 0; i < 300; ++i) junk += "2;";
  // Forty digits overflow any integer type, so this sector number has to be refused and not
  // wrapped round.
  junk += "m\r\nSector  : " + std::string(40, '9') + "\r\n";
  // A good display after the junk shows that the scanner has recovered. Its first warp is
  // unreadable and takes no slot, so 6 lands in WarpTo[0] and WarpTo[1] stays 0.
  junk += "Sector  : 5 in space.\r\nWarps to Sector(s) :  " + std::string(40, '7') + " - 6\r\n";
  line->KeepOpen(true);
  Play(junk);
  console.PushKeys("k");
  RunUntilIdle();
  // Only the last byte is compared, whatever was sent while the junk was scanned.
  EXPECT_EQ(line->sent().back(), 'k');
  EXPECT_EQ(CurrSector, 5);
  EXPECT_EQ(Sectora[5].WarpTo[0], 6);
  EXPECT_EQ(Sectora[5].WarpTo[1], 0);
}

// A console whose key is typed once `after` characters have been stored, as
// when the player presses it while a burst of text arrives.
class LateKeyConsole : public RecordingConsole {
 public:
  LateKeyConsole(const char* key, uint16_t after) : key_(key), after_(after) {}
  // ScrollIndex serves as the clock here: it grows with each stored character, so the key arrives
  // at a known place in the text. Clearing key_ makes it arrive once.
  bool KeyPressed() override {
    if (key_ && ScrollIndex >= after_) {
      PushKeys(key_);
      key_ = nullptr;
    }
    return RecordingConsole::KeyPressed();
  }
  int ReadKey() override {
    // Noted before the key is handed over, so it is the position at which the program took the
    // key, not the one at which it was typed.
    read_at = ScrollIndex;
    return RecordingConsole::ReadKey();
  }
  uint16_t read_at = 0;  // characters stored when the key was read

 private:
  const char* key_;
  uint16_t after_;
};

// The keyboard is looked at once per chunk of line input, so a key typed in
// the middle of a burst is taken within a chunk, not when the burst ends.
TEST_F(MainLoopTest, KeyTypedDuringABurstIsTakenWithinAChunk) {
  std::string burst;
  // Ends just above 50000 characters, which still fits the 16-bit ScrollIndex that is compared
  // with the size below.
  for (int i = 0; burst.size() < 50000; ++i) burst += "Line " + std::to_string(i) + " of text.\r\n";
  constexpr uint16_t kTypedAt = 9000;
  const struct Case {
    const char* name;
    const char* key;
    // Returns true for the expected ending: WaitFor gives 0 when ESC stops it, and RunUntilIdle
    // gives false because the line is still open.
    bool (*run)();
    const char* sent;
    bool whole_burst;  // read to its end
  } cases[] = {
      {"a reader gives up on ESC", "\x1b", [] { return WaitFor("never") == 0; }, "", false},
      {"the main loop sends the key", "k", [] { return !RunUntilIdle(); }, "k", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    MakeDatabase(1000);
    ASSERT_TRUE(AllocateScrollBuffer());
    LateKeyConsole keys(c.key, kTypedAt);
    SetConsole(&keys);
    line = InstallScriptedLine();
    line->KeepOpen(true);
    line->Give(burst);
    EXPECT_TRUE(c.run());
    EXPECT_EQ(line->sent(), c.sent);
    EXPECT_GE(keys.read_at, kTypedAt);
    // If the keyboard were looked at only after the burst, read_at would be near 50000 and not
    // within one chunk of 9000.
    EXPECT_LE(keys.read_at, kTypedAt + kKeyLookChars);
    // ESC ends the reader early and leaves the rest of the burst unread, while an ordinary key
    // does not stop the loop.
    EXPECT_EQ(ScrollIndex == burst.size(), c.whole_burst);
    // What was stored must be the exact beginning of the burst, so breaking off for a key neither
    // loses nor repeats a character.
    EXPECT_EQ(std::string(ScrollBuffer.begin(), ScrollBuffer.begin() + ScrollIndex),
              burst.substr(0, ScrollIndex));
    // The late-key console is local to this turn of the loop, so the fixture's own must be back in
    // place before it is destroyed.
    SetConsole(&console);
  }
}

// What a run of the loop leaves behind, for comparing two consoles.
struct Outcome {
  std::vector<uint8_t> scroll;
  uint16_t scroll_index;
  // The position of each trigger in its own text, so a half-finished match that differs between
  // the consoles is noticed too.
  std::vector<int16_t> scan_index;
  int16_t sector;
  std::vector<int16_t> warps;
  std::string product, sent;
};

// Copies the globals, because the next run resets them. The sent text is passed in since the line
// belongs to the fixture.
Outcome Observe(const std::string& sent) {
  Outcome o{ScrollBuffer, ScrollIndex, {ScanIndex, ScanIndex + kNumTriggers}, CurrSector, {},
            CurrProduct,  sent};
  // Sectors 1 to 20 with six warps each give 120 values, which covers the sectors these texts
  // display.
  for (int16_t s = 1; s <= 20; ++s)
    o.warps.insert(o.warps.end(), Sectora[s].WarpTo, Sectora[s].WarpTo + 6);
  return o;
}

// A headless console lets the loop skip its keyboard look while no key can be
// waiting; the characters must be shown, stored and scanned just the same.
TEST_F(MainLoopTest, HeadlessConsoleTakesTheSameTurns) {
  std::string junk;
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>(i * 7 % 256);
  const struct Case {
    const char* name;
    std::string text;
    const char* keys;   // typed before the text is received
    const char* shown;  // on the headless console's screen afterwards
    // Must also hold where the text corrects itself: "5", two backspaces and "5" again are read as
    // sector 5, not 55.
    int16_t sector;
  } cases[] = {
      {"displays",
       "Sector  : 9 in space.\r\nPorts   : X, Class 1 (BBS)\r\nFerrengi take all\r\n"
       "Warps to Sector(s) :  10 - (12)\r\nCommand [TL=00:00:00]:[9] (?=Help)? : ",
       "", "Warps to Sector(s) :  10 - (12)", 9},
      {"colour and backspace",
       "\x1b[1;33mSector  \x1b[0m: 5\b\b5 in space.\r\nProbe Destroyed!\r\n", "",
       "Probe Destroyed!", 5},
      {"keys first",
       "Ferrengi take all your cargo!\r\nPlanet #7DESTROYED the Starport in sector 4.\r\n", "ab",
       "Starport in sector 4.", 0},
      {"hostile", junk + "\r\nSector  : 3 in space.\r\nWarps to Sector(s) :  4\r\n", "k",
       "Sector  : 3 in space.", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 is the recording console, index 1 the headless one. Each run starts from the same
    // reset state, so a difference can only come from the console.
    Outcome runs[2];
    for (int headless = 0; headless < 2; ++headless) {
      ResetAllState();
      MakeDatabase(1000);
      ASSERT_TRUE(AllocateScrollBuffer());
      std::strcpy(CurrProduct, "Organics");
      std::memcpy(Sectors[4].PortType, "SBS", 4);
      line = InstallScriptedLine();
      HeadlessConsole screen;
      console.ClearOutput();
      // The keys are queued before the text is given, so both runs have them waiting when the
      // first character comes.
      if (headless) {
        SetConsole(&screen);
        screen.PushKeys(c.keys);
      } else {
        console.PushKeys(c.keys);
      }
      line->Give(c.text);
      EXPECT_TRUE(RunUntilIdle());
      runs[headless] = Observe(line->sent());
      if (headless) {
        // Checked on the headless side only, whose screen model can be read back as text.
        EXPECT_NE(screen.model().ScreenText().find(c.shown), std::string::npos);
      }
      SetConsole(&console);
    }
    // Compares the whole buffer and not just the part up to ScrollIndex, so a stray write behind
    // the end would show as well.
    EXPECT_EQ(runs[1].scroll, runs[0].scroll);
    EXPECT_EQ(runs[1].scroll_index, runs[0].scroll_index);
    EXPECT_EQ(runs[1].scan_index, runs[0].scan_index);
    EXPECT_EQ(runs[1].sector, runs[0].sector);
    EXPECT_EQ(runs[1].warps, runs[0].warps);
    EXPECT_EQ(runs[1].product, runs[0].product);
    EXPECT_EQ(runs[1].sent, runs[0].sent);
    // Two runs that are wrong in the same way would still be equal, so one of them is held against
    // the expected sector.
    EXPECT_EQ(runs[1].sector, c.sector);
  }
}

}  // namespace
}  // namespace qvtest
