#pragma once
// Fixture of the navigation tests: a fresh session with the search state reset,
// and small helpers to lay out a universe by hand.
#include <cstring>
#include <initializer_list>
#include <string>

#include "database/sectors.h"
#include "navigation/search_state.h"
#include "platform/headless_console.h"
#include "support/fixture.h"

namespace qvtest {

class NavTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qv::ResetSearchState();
  }
  void TearDown() override {
    qv::ResetSearchState();
    SessionTest::TearDown();
  }

  // Draws on the headless console's screen model from now on; keys come from it.
  void UseScreen() { qv::SetConsole(&screen); }
  // len characters of the screen from column col of row (1-based).
  std::string At(int col, int row, int len) const {
    return screen.model().RowText(row).substr(col - 1, len);
  }
  std::string RowText(int row) const { return screen.model().RowTrimmed(row); }

  // Fresh database of n sectors, every sector seen and empty ("emt").
  void Universe(int16_t n) {
    MakeDatabase(n);
    for (int16_t s = 1; s <= n; ++s) Seen(s, "emt");
  }
  static void Seen(int16_t s, const char* type) {
    std::memcpy(qv::Sectors[s].PortType, type, 4);
    qv::Sectors[s].Switch |= qv::ExploredSw;
  }
  static void Warps(int16_t s, std::initializer_list<int16_t> to) {
    int k = 0;
    for (int16_t w : to) qv::Sectora[s].WarpTo[k++] = w;
    while (k < qv::MaxWarps) qv::Sectora[s].WarpTo[k++] = 0;
  }
  // Warps both ways between a and b (appended to both lists).
  static void Link(int16_t a, int16_t b) {
    Append(a, b);
    Append(b, a);
  }
  static void Append(int16_t a, int16_t b) {
    int k = qv::WarpCount(a);
    qv::Sectora[a].WarpTo[k] = b;
  }
  qv::HeadlessConsole screen;

  static void Percent(int16_t s, const char* p) { std::memcpy(qv::Sectors[s].Percentage, p, 4); }
  static void Quantities(int16_t s, uint16_t f, uint16_t o, uint16_t e) {
    qv::Sectora[s].Quantities[0] = f;
    qv::Sectora[s].Quantities[1] = o;
    qv::Sectora[s].Quantities[2] = e;
  }
};

}  // namespace qvtest
