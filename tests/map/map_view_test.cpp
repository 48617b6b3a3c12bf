// Opening the map, its keys and clicks, leaving it, and what it does with bad
// input, through a scripted window and through the text screen.
#include "map/terminal_map.h"
#include "map_fixture.h"
#include "navigation/generated_universe.h"
#include "platform/screen_model.h"
#include "platform/termination.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using qv::gfx::DisplayEvent;

// Starts every test from a text screen that already holds coloured text, so that leaving the map
// can be checked against it. Sector 1 has warps to 2 and 3, and 4 hangs behind 2.
class MapViewTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    UseScreen();
    Universe(40);
    Seen(1, "BBS");
    Link(1, 2);
    Link(1, 3);
    Link(2, 4);
    // Leaves the cursor in the middle of a line and a colour set, so restoring the text alone
    // would not pass.
    screen.Write("\x1b[1;32mSome game text\r\n\x1b[0;36mCommand [TL=00:00:00]:[1] (?=Help)? ");
    before_ = screen.model().frame().grid();
    before_col_ = screen.model().CursorCol();
    before_row_ = screen.model().CursorRow();
  }
  void ExpectTextScreenUnchanged() {
    EXPECT_TRUE(screen.model().frame().grid() == before_);
    EXPECT_EQ(screen.model().CursorCol(), before_col_);
    EXPECT_EQ(screen.model().CursorRow(), before_row_);
  }
  // Reads the grid as it is now, so the map the click is meant for has to be built first. The
  // offset of 5 and 7 pixels keeps the click inside the circle but off its exact centre.
  void Click(int16_t sector) {
    auto [x, y] = CentreOf(sector);
    window->PushClick(x + 5, y - 7);
  }
  // Boxes are 26 pixels high and the column runs from 569 to 638, so 580 and 630 fall on either
  // side of its middle. The halves matter for boxes that count up or down.
  void ClickBox(int box, bool left_half = true) {
    window->PushClick(left_half ? 580 : 630, 26 * box + 13);
  }

  qv::ScreenFrame::Grid before_;
  int before_col_ = 0, before_row_ = 0;
};

TEST_F(MapViewTest, AClickOnASectorRecentresAndDoneReturnsToTheUnchangedScreen) {
  UseWindow();
  // Start and destination being equal asks for a map around one sector instead of a path.
  qv::InputSector = qv::DestSector = 1;
  // The click positions are those of the map around 1.
  BuildAround(1);
  Click(2);
  ClickBox(7);
  qv::GraphStart();
  EXPECT_EQ(windows_opened, 1);
  EXPECT_EQ(qv::InSector, 2);
  EXPECT_EQ(qv::Grid[93].Sector, 2);
  // One picture on opening and one after the click; leaving draws nothing more.
  EXPECT_EQ(window->frames(), 2);
  EXPECT_EQ(window->events_left(), 0u);
  // The last picture has the new centre's thick circle in the middle cell.
  auto [x, y] = CentreOf(2);
  // One pixel above the rim is coloured only for the thick circle of the centre. 2 was never given
  // a class by Seen, hence 13 and not the 14 of a sector such as 1.
  EXPECT_EQ(Shown().At(x, y - qv::YRadius - 1), 13);
  ExpectTextScreenUnchanged();
}

// Whatever is typed after the leaving key belongs to the program behind the map, so the b must
// stay unread in both kinds of display.
TEST_F(MapViewTest, DoneLeavesWithoutWaitingForMoreInput) {
  UseWindow();
  window->PushKey('d');
  window->PushKey('b');
  qv::TWGraph(1, 0);
  EXPECT_EQ(window->events_left(), 1u);
  EXPECT_EQ(qv::BoxesOn, 1);
  NoWindow();
  // With this value the map goes straight to the text screen and does not try a window.
  qv::GraphOn = -99;
  screen.PushKeys("db");
  qv::TWGraph(1, 0);
  EXPECT_EQ(screen.keys_left(), 1u);
}

TEST_F(MapViewTest, OpeningPutsThePointerOnTheLastBox) {
  UseWindow();
  qv::TWGraph(1, 0);
  // The last box spans 182 to 207 vertically and 569 to 638 across, so this is its middle.
  EXPECT_EQ(window->pointer_x(), 638 - 35);
  EXPECT_EQ(window->pointer_y(), 207 - 13);
  EXPECT_TRUE(window->pointer_visible());
}

TEST_F(MapViewTest, AClickOnNoSectorChangesNothing) {
  UseWindow();
  // 254 lies 30 pixels from the columns at 224 and 284, more than the radius of 20, so it falls
  // between circles.
  window->PushClick(254, 120);
  window->PushClick(20, 20);
  window->PushKey('d');
  qv::TWGraph(1, 0);
  EXPECT_EQ(qv::InSector, 1);
  // A click that hits nothing does not even redraw.
  EXPECT_EQ(window->frames(), 1);
}

// setup runs before the map opens and holds after it has closed, so a case can test only state
// that outlives the map.
struct KeyCase {
  const char* name;
  std::string keys;
  void (*setup)();
  bool (*holds)();
  int16_t centre = 1;
};

class MapKeys : public MapViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MapKeys, ActOnTheMap) {
  UseWindow();
  GetParam().setup();
  // Without the cast a character above 127 could become a negative key code.
  for (char k : GetParam().keys) window->PushKey(static_cast<unsigned char>(k));
  // Escape ends the map, so every case leaves by itself.
  window->PushKey(27);
  qv::TWGraph(GetParam().centre, 0);
  EXPECT_TRUE(GetParam().holds());
  // An empty queue shows that none of the keys under test ended the map early.
  EXPECT_EQ(window->events_left(), 0u);
  ExpectTextScreenUnchanged();
}

// Setup is called without a null check, so cases that need none pass this.
void Nothing() {}

// Capitals step up and small letters down. Levels start at 3 and stay within 1 to 99. One R takes
// the radius from 20 to 22, the column spacing from 60 to 66 and CharFactor from 120 to 130. Nine
// r bring the radii from 20 and 22 down to 2 and 4 and CharFactor to 30; the other three of the
// twelve change nothing. With lanes only, cell 81 is empty because 2 is no lane sector.
INSTANTIATE_TEST_SUITE_P(
    Keys, MapKeys,
    ::testing::Values(
        KeyCase{"BoxesOff", "b", Nothing,
                [] { return qv::BoxesOn == 0 && qv::NumActionBoxes == 1; }},
        KeyCase{"BoxesBack", "bB", Nothing, [] { return qv::BoxesOn == 1; }},
        KeyCase{"Extend", "E", Nothing, [] { return qv::ExtendOn == 1; }},
        KeyCase{"Numbers", "n", Nothing, [] { return qv::NumbersOn == 1; }},
        KeyCase{"LanesOnly", "m", Nothing,
                [] { return qv::LanesOnlyOn == 1 && qv::Grid[81].Sector == 0; }},
        KeyCase{"MoreLevels", "L", Nothing, [] { return qv::NumLevels == 4; }},
        KeyCase{"FewerLevels", "ll", Nothing, [] { return qv::NumLevels == 1; }},
        KeyCase{"LevelsStayAtOne", "lll", Nothing, [] { return qv::NumLevels == 1; }},
        KeyCase{"LevelsStayAt99", "L", [] { qv::NumLevels = 99; },
                [] { return qv::NumLevels == 99; }},
        KeyCase{"Grow", "R", Nothing,
                [] { return qv::XRadius == 22 && qv::XSpacing == 66 && qv::CharFactor == 130; }},
        KeyCase{"ShrinkStopsAtTwo", std::string(12, 'r'), Nothing,
                [] { return qv::XRadius == 2 && qv::YRadius == 4 && qv::CharFactor == 30; }},
        KeyCase{"NextSector", "S", Nothing, [] { return qv::InSector == 2; }},
        KeyCase{"PreviousAtOneStays", "s", Nothing, [] { return qv::InSector == 1; }},
        KeyCase{"NextAtTheLastStays", "SS", Nothing, [] { return qv::InSector == 40; }, 39},
        // After a search the steps follow its list; the first "+" shows its first sector.
        KeyCase{"StepsAlongTheList", "SS",
                [] {
                  // ArrayIndex is the number of entries. The first S goes to entry 0, sector 7,
                  // the second to entry 1, sector 9.
                  qv::GraphArray[0] = 7, qv::GraphArray[1] = 9, qv::GraphArray[2] = 11;
                  qv::ArrayIndex = 3;
                },
                [] { return qv::InSector == 9 && qv::InIndex == 1; }},
        KeyCase{"OtherKeysIgnored", "xz?", Nothing,
                [] { return qv::InSector == 1 && qv::NumLevels == 3 && qv::BoxesOn == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  int box;
  bool left_half;
  bool (*holds)();
};

class BoxClicks : public MapViewTest, public ::testing::WithParamInterface<BoxCase> {};

// Return leaves the map as well. The second frame shows that the click caused exactly one redraw.
TEST_P(BoxClicks, ActLikeTheirKeys) {
  UseWindow();
  ClickBox(GetParam().box, GetParam().left_half);
  window->PushKey(13);
  qv::TWGraph(1, 0);
  EXPECT_TRUE(GetParam().holds());
  EXPECT_EQ(window->frames(), 2);
}

// In the boxes for sector, levels and size the left half counts up and the right half down: from 3
// levels to 4 or 2, from radius 20 to 18. A plain switch such as Extend also reacts to its right
// half.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxClicks,
    ::testing::Values(BoxCase{"Boxes", 0, true, [] { return qv::BoxesOn == 0; }},
                      BoxCase{"Extend", 1, false, [] { return qv::ExtendOn == 1; }},
                      BoxCase{"Numbers", 2, true, [] { return qv::NumbersOn == 1; }},
                      BoxCase{"Lanes", 3, true, [] { return qv::LanesOnlyOn == 1; }},
                      BoxCase{"SectorPlus", 4, true, [] { return qv::InSector == 2; }},
                      BoxCase{"LevelsMinus", 5, false, [] { return qv::NumLevels == 2; }},
                      BoxCase{"LevelsPlus", 5, true, [] { return qv::NumLevels == 4; }},
                      BoxCase{"ResizeMinus", 6, false, [] { return qv::XRadius == 18; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The mouse is used directly, without a map. Reading the releases of a button clears its count,
// which is why the second look finds 0, and button 1 has a count of its own.
TEST_F(MapViewTest, SeveralReleasesBetweenTwoLooksCountAsOneAtTheLast) {
  qv::gfx::ScriptedDisplay d;
  qv::gfx::Mouse m;
  m.mReset(&d);
  m.Released(0, 10, 20);
  m.Released(0, 30, 40);
  qv::gfx::LocRec r = m.mReleased(0);
  EXPECT_EQ(r.opCount, 2);
  EXPECT_EQ(r.column, 30);
  EXPECT_EQ(r.row, 40);
  EXPECT_EQ(m.mReleased(0).opCount, 0);
  EXPECT_EQ(m.mReleased(1).opCount, 0);
}

TEST_F(MapViewTest, TheInformationLineReplacesTheMapUntilTheNextAction) {
  UseWindow();
  window->PushKey('i');
  window->PushKey('d');
  qv::TWGraph(1, 0);
  // White pixels count as text only in rows 10 to 17. White anywhere else, or another colour in
  // any row, means that part of the map is still there.
  int white = 0, other = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t c = Shown().At(x, y);
      (y >= 10 && y < 18 ? white : other) += c == 15;
      other += c != 0 && c != 15;
    }
  EXPECT_GT(white, 100);
  EXPECT_EQ(other, 0);
}

TEST_F(MapViewTest, APathMapLaysThePathDiagonallyWithTwoLevels) {
  UseWindow();
  // Completes the chain 1, 2, 4, 5, which becomes the path; 3 is no part of it and can appear only
  // through the second level.
  Link(4, 5);
  qv::InputSector = 1;
  qv::DestSector = 5;
  window->PushKey('d');
  qv::GraphStart();
  EXPECT_EQ(qv::NumLevels, 2);
  std::map<int16_t, int16_t> cells = Cells();
  EXPECT_EQ(cells[1], 81);
  EXPECT_EQ(cells[2], 93);
  EXPECT_EQ(cells[4], 104);
  EXPECT_EQ(cells[5], 116);
  EXPECT_TRUE(cells.count(3));
  EXPECT_EQ(cells[3], 70);
  // The middle of columns 6 to 10 is column 8, that of cell 93, so nothing shifts and 639 / 2 =
  // 319 remains.
  EXPECT_EQ(qv::MidXCord, 319);  // columns 6 to 10, in the full width
}

TEST_F(MapViewTest, APathThatIsNotFoundOpensNoMap) {
  UseWindow();
  qv::InputSector = 1;
  qv::DestSector = 30;  // no warps lead there
  qv::GraphStart();
  EXPECT_EQ(windows_opened, 0);
}

// After a window closed by the user GraphOn stays 1 and a later map may open one again; after a
// lost display it is -99 and later maps use the text screen.
struct EndCase {
  const char* name;
  DisplayEvent::Kind kind;
  int16_t graph_on_after;
};

class WindowEnds : public MapViewTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnds, TheProgramGoesOnAtTheTextScreen) {
  UseWindow();
  window->Push({GetParam().kind, 0, 0, 0, 0});
  window->PushKey('b');  // never read
  qv::TWGraph(1, 0);
  // The event queued behind the end must not be fetched from a window that is gone.
  EXPECT_EQ(window->events_left(), 1u);
  EXPECT_EQ(qv::GraphOn, GetParam().graph_on_after);
  // The map's own sector lists are released on this way out too.
  EXPECT_FALSE(qv::MapSectorsReady());
  ExpectTextScreenUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowEnds,
                         ::testing::Values(EndCase{"ClosedByTheWindowManager",
                                                   DisplayEvent::Kind::kClosed, 1},
                                           EndCase{"DisplayGone", DisplayEvent::Kind::kLost, -99}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapViewTest, AfterTheDisplayIsGoneTheMapIsDrawnOnTheTextScreen) {
  UseWindow();
  window->Push({DisplayEvent::Kind::kLost, 0, 0, 0, 0});
  qv::TWGraph(1, 0);
  screen.PushKeys("d");
  qv::TWGraph(1, 0);
  // Still 1: the second map took its key from the text screen and did not ask for another window.
  EXPECT_EQ(windows_opened, 1);
  EXPECT_EQ(screen.keys_left(), 0u);
  ExpectTextScreenUnchanged();
}

TEST_F(MapViewTest, TerminationRequestedEndsTheMap) {
  UseWindow();
  // Requested before the map opens, so the waiting b must not be acted on.
  qv::RequestTermination();
  window->PushKey('b');
  qv::TWGraph(1, 0);
  EXPECT_EQ(qv::BoxesOn, 1);
  ExpectTextScreenUnchanged();
}

TEST_F(MapViewTest, NoSectorToMapOpensNothing) {
  UseWindow();
  // The universe has sectors 1 to 40, so these fall just outside it or below zero.
  for (int16_t centre : {0, 41, -1}) {
    qv::TWGraph(centre, 0);
    EXPECT_EQ(windows_opened, 0) << centre;
    EXPECT_NE(screen.model().ScreenText().find("There is no sector to map."), std::string::npos);
  }
}

TEST_F(MapViewTest, ASectorWithNoKnownWarpsIsMappedAlone) {
  UseWindow();
  window->PushKey('d');
  qv::TWGraph(30, 0);
  EXPECT_EQ(Cells(), (std::map<int16_t, int16_t>{{30, 93}}));
  auto [x, y] = CentreOf(30);
  EXPECT_EQ(Shown().At(x, y - qv::YRadius), 13);
}

// The text-screen map.

class TerminalMapTest : public MapViewTest {
 protected:
  // The number is right-aligned in four columns, so a single digit stands in the fourth.
  std::string NumberAt(int16_t position) const {
    return At(qv::TerminalColumn(position), qv::TerminalRow(position), 4);
  }
};

TEST_F(TerminalMapTest, ShowsEachSectorInItsCellAndTheBoxes) {
  qv::Sectors[2].Switch |= qv::LaneSw;
  BuildAround(1);
  qv::DrawTerminalMap();
  EXPECT_EQ(NumberAt(93), "   1");
  EXPECT_EQ(NumberAt(81), "   2");
  EXPECT_EQ(NumberAt(104), "   3");
  EXPECT_EQ(At(qv::TerminalColumn(93) + 1, qv::TerminalRow(93) + 1, 3), "BBS");
  // The boxes fill the right edge; searching from column 70 keeps text of the map itself from
  // matching.
  EXPECT_NE(RowText(1).substr(70).find("Boxes"), std::string::npos);
  EXPECT_NE(RowText(2).substr(70).find("On"), std::string::npos);
  EXPECT_NE(RowText(22).substr(70).find("Done"), std::string::npos);
  // The centre stands out; a lane sector is blue.
  EXPECT_EQ(screen.model().AttrAt(qv::TerminalColumn(93) + 3, qv::TerminalRow(93)).bg, 7);
  EXPECT_EQ(screen.model().AttrAt(qv::TerminalColumn(81) + 3, qv::TerminalRow(81)).bg, 4);
  EXPECT_EQ(screen.model().AttrAt(qv::TerminalColumn(104) + 3, qv::TerminalRow(104)).bg, 0);
}

TEST_F(TerminalMapTest, TheBottomRowListsTheCentresWarpsWithTheirKinds) {
  Warps(1, {2, 3, 5});
  Warps(2, {1});
  Warps(3, {1});
  Warps(6, {1});  // one way in
  qv::Sectors[1].Switch |= qv::LaneSw;
  qv::Sectors[3].Switch |= qv::LaneSw;
  BuildAround(1);
  qv::DrawTerminalMap();
  // A plain number is a warp both ways, > one that only leads out and < one that only leads in,
  // taken from the reverse entry for 6.
  EXPECT_EQ(RowText(25), "Warps of 1: 2 3 5> 6<");
  // The warp counts as a lane because both 1 and 3 have the switch; 2 in column 12 lacks it and
  // keeps the normal colour.
  EXPECT_EQ(screen.model().AttrAt(14, 25).fg, 4);  // 3: a lane
  EXPECT_EQ(screen.model().AttrAt(12, 25).fg, 7);
}

TEST_F(TerminalMapTest, KeysWorkAndLeavingRestoresTheScreen) {
  NoWindow();
  screen.PushKeys("bS");
  screen.PushKeys("d");
  qv::TWGraph(1, 0);
  EXPECT_EQ(windows_opened, 1);
  // The failed attempt is remembered here, which is why the second map below makes none.
  EXPECT_EQ(qv::GraphOn, -99);
  EXPECT_EQ(qv::BoxesOn, 0);
  EXPECT_EQ(qv::InSector, 2);
  ExpectTextScreenUnchanged();
  // No second try at a window in this run.
  screen.PushKeys("\r");
  qv::TWGraph(1, 0);
  EXPECT_EQ(windows_opened, 1);
}

// No keys are queued at all: running out of input has to end the map instead of waiting forever.
TEST_F(TerminalMapTest, EndOfInputLeavesTheMap) {
  NoWindow();
  qv::TWGraph(1, 0);
  ExpectTextScreenUnchanged();
}

TEST_F(TerminalMapTest, AgreesWithTheWindowOnEveryCell) {
  qvgen::UniverseSpec spec;
  spec.sectors = 300;
  spec.seed = 11;
  qvgen::Generator g(spec);
  ASSERT_TRUE(g.Build());
  for (int16_t centre : {1, 77, 150}) {
    SCOPED_TRACE(centre);
    // Installed anew for each centre, because NoWindow further down replaces the opener.
    UseWindow();
    window->PushKey('L');
    window->PushKey('d');
    qv::TWGraph(centre, 0);
    // Copied before the reset below, which clears the map.
    std::map<int16_t, int16_t> in_window = Cells();
    qv::ResetMapState();
    NoWindow();
    screen.PushKeys("L");
    qv::InSector = centre;
    // The window got from 3 levels to 4 by its L; here the number is set directly, after the
    // reset, so both maps cover the same levels.
    qv::NumLevels = 4;
    BuildAround(centre);
    qv::DrawTerminalMap();
    // Guards against a nearly empty map, for which the loop below would prove little.
    ASSERT_GT(in_window.size(), 5u);
    for (auto [s, cell] : in_window)
      EXPECT_EQ(qv::atoi(NumberAt(cell).c_str()), s) << "cell " << cell;
    // Brings the levels back to 3, so that the L for the next centre gives 4 again.
    qv::ResetMapState();
  }
}

}  // namespace
}  // namespace qvtest
