/*
 * Builds the text a scripted port sends, one function or constant per screen, so that a test can
 * join them into a whole dialogue. The pieces hold no state, and each starts its own line or
 * follows a finished one.
 */
#pragma once
// The game's side of a port dialogue, in the layout of the real game's screens.
#include <string>

namespace qvtest {

struct ReportRow {
  const char* status;  // "Buying" or "Selling"
  int quantity, percent, onboard;
};

// Takes a reference to exactly three rows, so a table of another size does not compile; row order
// must be Fuel Ore, Organics, Equipment.
inline std::string CommerceReport(int turns, const ReportRow (&rows)[3]) {
  static const char* names[3] = {"Fuel Ore ", "Organics ", "Equipment"};
  std::string s = "\r\n<Port>\r\n\r\nDocking...\r\nOne turn deducted, " + std::to_string(turns) +
                  " turns left.\r\n\r\nCommerce report for Nova Depot: 12:00:00 PM Sat Jan 01, "
                  "2028\r\n\r\n Items     Status  Trading % of max OnBoard\r\n -----     ------  "
                  "------- -------- -------\r\n";
  for (int p = 0; p < 3; ++p) {
    char line[80];
    // A row fits the 80 bytes: even with 11-character numbers and a seven-letter status it comes
    // to 63 characters.
    std::snprintf(line, sizeof line, "%s  %-7s %5d    %3d%%    %4d\r\n", names[p], rows[p].status,
                  rows[p].quantity, rows[p].percent, rows[p].onboard);
    s += line;
  }
  return s;
}

inline std::string Status(int empty_holds) {
  return "\r\nYou have 1,000 credits and " + std::to_string(empty_holds) +
         " empty cargo holds.\r\n";
}
inline std::string SellQuestion(const char* product, int holds) {
  // The lot appears twice, as the goods aboard and as the bracketed default that a bare Enter
  // accepts.
  return "\r\nWe are buying up to 2300.  You have " + std::to_string(holds) +
         " in your holds.\r\nHow many holds of " + product + " do you want to sell [" +
         std::to_string(holds) + "]? ";
}
inline std::string BuyQuestion(const char* product, int holds) {
  return "\r\nWe are selling up to 1200.  You have 0 in your holds.\r\nHow many holds of " +
         std::string(product) + " do you want to buy [" + std::to_string(holds) + "]? ";
}
// The port's first price after the lot was agreed (the negotiation follows).
inline std::string PortBuys(int price) {
  // The price is also the default offer, so Enter agrees to it. The 20 units are fixed text,
  // whatever lot was asked.
  return "Agreed, 20 units.\r\n\r\nWe'll buy them for " + std::to_string(price) +
         " credits.\r\nYour offer [" + std::to_string(price) + "] ? ";
}
inline std::string PortSells(int price) {
  return "Agreed, 20 units.\r\n\r\nWe'll sell them for " + std::to_string(price) +
         " credits.\r\nYour offer [" + std::to_string(price) + "] ? ";
}
inline const char kNothingToTrade[] =
    "\r\nYou don't have anything they want, and they don't have anything you can buy.\r\n";
inline const char kCommandPrompt[] = "\r\nCommand [TL=00:00:00]:[234] (?=Help)? : ";

}  // namespace qvtest
