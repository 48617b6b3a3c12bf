#include "setup_screen.h"

#include <algorithm>
#include <cstdio>

#include "database/config_settings.h"
#include "line_check.h"
#include "platform/console.h"

namespace qv::setup {

namespace {

constexpr int kListTop = 4;
constexpr int kListRows = 17;
constexpr int kMessageRow = 22;
constexpr int kPromptRow = 23;

const char kNormal[] = "\x1b[0;37;40m";
const char kTitle[] = "\x1b[1;33;44m";
const char kSelected[] = "\x1b[1;37;44m";
const char kLabel[] = "\x1b[0;36;40m";
const char kValue[] = "\x1b[1;37;40m";
const char kHelp[] = "\x1b[0;32;40m";
const char kError[] = "\x1b[1;31;40m";
const char kGood[] = "\x1b[1;32;40m";

void At(int col, int row, const std::string& colour, const std::string& text) {
  Con().GotoXY(col, row);
  Con().WriteText(colour);
  Con().WriteText(text);
}

// text cut or padded to width.
std::string Fit(std::string text, size_t width) {
  if (text.size() > width) text = text.substr(0, width - 1) + "~";
  return text + std::string(width - text.size(), ' ');
}

// Reads a key; extended keys come back as 0x100 + scan code.
int Key() {
  Con().Flush();
  int k = Con().ReadKey();
  if (k == key::kExtended) return 0x100 + Con().ReadKey();
  return k;
}

class Screen {
 public:
  Screen(SetupState* state, const std::string& then_start)
      : state_(*state), then_start_(then_start) {}
  ScreenResult Run();

 private:
  enum Page { kSettings, kFiles };
  int Count() const {
    return page_ == kSettings ? static_cast<int>(ConfigSettings().size()) : kMaxDataFiles;
  }
  void Draw();
  void DrawRow(int index, int row);
  void Say(const char* colour, const std::string& text);
  // Line editor on the prompt row; false on ESC. Hidden text shows as '*'.
  bool Ask(const std::string& prompt, std::string* value, size_t max, bool hidden = false);
  void EditListen();
  void EditSetting(const ConfigSetting& s);
  void EditEntry(int n);
  bool Save();
  void Move(int by);

  SetupState& state_;
  std::string then_start_;
  Page page_ = kSettings;
  int selected_[2] = {0, 0};
  int top_[2] = {0, 0};
  bool changed_ = false;
  std::string message_, message_colour_ = kNormal;
};

void Screen::Say(const char* colour, const std::string& text) {
  message_ = text;
  message_colour_ = colour;
}

void Screen::DrawRow(int index, int row) {
  bool selected = index == selected_[page_];
  std::string line;
  if (page_ == kSettings) {
    const ConfigSetting& s = ConfigSettings()[index];
    std::string value = SettingText(s, state_.config);
    if (s.kind == ConfigSetting::kText && value.empty()) value = "(the working directory)";
    At(2, row, selected ? kSelected : kLabel, Fit(s.label, 44));
    At(46, row, selected ? kSelected : kValue, Fit(value, 34));
    return;
  }
  const std::string& name = state_.config.FileNames[index];
  char number[16];
  std::snprintf(number, sizeof number, "%2d  ", index + 1);
  std::string baud = name.empty() ? "" : std::to_string(state_.config.BaudRates[index]);
  std::string address = name.empty() ? "" : AddressOf(state_, index + 1);
  if (!name.empty() && address.empty()) address = "(the serial port)";
  At(2, row, selected ? kSelected : kLabel, number);
  At(6, row, selected ? kSelected : kValue,
     Fit(name.empty() ? "-" : name, 14) + Fit(baud, 7) + Fit(address, 53));
}

void Screen::Draw() {
  Con().WriteText(kNormal);
  Con().ClrScr();
  At(1, 1, kTitle, Fit(" Quorvane setup", 66) + Fit("QUORVANE.CFG ", 14));
  At(3, 2, page_ == kSettings ? kSelected : kLabel, " Settings ");
  At(15, 2, page_ == kFiles ? kSelected : kLabel, " Data files and their lines ");
  if (page_ == kFiles) At(2, 3, kHelp, " No. Name          Baud   Line address");
  int& top = top_[page_];
  int sel = selected_[page_];
  if (sel < top) top = sel;
  if (sel >= top + kListRows) top = sel - kListRows + 1;
  for (int i = 0; i < kListRows && top + i < Count(); ++i) DrawRow(top + i, kListTop + i);
  if (top > 0) At(79, kListTop, kHelp, "\x18");
  if (top + kListRows < Count()) At(79, kListTop + kListRows - 1, kHelp, "\x19");
  At(2, kMessageRow, message_colour_, message_);
  At(1, 24, kHelp, " Up/Down choose  Enter change  Tab other page  Del clear an entry  P port");
  At(1, 25, kHelp,
     then_start_.empty() ? " F10 or S save   Esc leave"
                         : " F10 or S save and start " + then_start_ + "   Esc leave");
  Con().WriteText(kNormal);
}

bool Screen::Ask(const std::string& prompt, std::string* value, size_t max, bool hidden) {
  std::string text = *value;
  for (;;) {
    Con().GotoXY(1, kPromptRow);
    Con().WriteText(kNormal);
    Con().ClrEol();
    At(2, kPromptRow, kGood, prompt);
    Con().WriteText(kValue);
    size_t room = 78 - std::min<size_t>(prompt.size(), 60);
    const std::string shown = hidden ? std::string(text.size(), '*') : text;
    Con().WriteText(shown.size() > room ? shown.substr(shown.size() - room) : shown);
    int k = Key();
    if (k == key::kEsc) return false;
    if (k == key::kEnter || k == '\n') {
      *value = text;
      return true;
    }
    if (k == key::kBackspace || k == 0x7F) {
      if (!text.empty()) text.pop_back();
    } else if (k >= 0x20 && k < 0x7F && text.size() < max) {
      text.push_back(static_cast<char>(k));
    }
  }
}

void Screen::EditSetting(const ConfigSetting& s) {
  std::string problem;
  if (s.kind == ConfigSetting::kFlag || s.kind == ConfigSetting::kChoice) {
    long n = SettingNumber(s, state_.config) + 1;
    if (n > s.max) n = s.min;
    problem = SetSetting(s, &state_.config, std::to_string(n));
  } else {
    std::string value = s.kind == ConfigSetting::kText
                            ? SettingText(s, state_.config)
                            : std::to_string(SettingNumber(s, state_.config));
    std::string prompt = std::string(s.label) +
                         (s.kind == ConfigSetting::kNumber
                              ? " (" + std::to_string(s.min) + "-" + std::to_string(s.max) + "): "
                              : ": ");
    if (!Ask(prompt, &value, s.kind == ConfigSetting::kText ? s.max : 6)) return;
    problem = SetSetting(s, &state_.config, value);
  }
  if (!problem.empty()) {
    Say(kError, problem);
    return;
  }
  changed_ = true;
  Say(kNormal, "");
}

void Screen::EditEntry(int n) {
  std::string name = state_.config.FileNames[n - 1];
  if (!Ask("Data file name (up to 12 characters, empty clears): ", &name, 12)) return;
  if (std::string problem = SetEntry(&state_, n, name); !problem.empty()) {
    Say(kError, problem);
    return;
  }
  changed_ = true;
  Say(kNormal, "");
  if (name.empty()) return;
  std::string baud = std::to_string(state_.config.BaudRates[n - 1]);
  for (;;) {
    if (!Ask("Baud rate (0 = the line's own rate): ", &baud, 5)) return;
    if (!baud.empty() && baud.find_first_not_of("0123456789") == std::string::npos &&
        std::stol(baud) <= 65535) {
      state_.config.BaudRates[n - 1] = static_cast<uint16_t>(std::stol(baud));
      break;
    }
    Say(kError, "A baud rate is a number from 0 to 65535.");
    Draw();
  }
  std::string address = AddressOf(state_, n);
  Say(kHelp, "telnet://HOST:PORT  tcp://HOST:PORT  serial:/dev/DEVICE  exec:COMMAND");
  for (;;) {
    Draw();
    if (!Ask("Line address (empty: the serial port): ", &address, 200)) break;
    std::string problem = LineAddressError(address);
    if (problem.empty()) problem = SetAddress(&state_, n, address);
    if (problem.empty()) break;
    Say(kError, problem);  // shown above the address, which stays for editing
  }
  Say(kNormal, "");
}

void Screen::EditListen() {
  ListenSetting edited = state_.listen;
  if (!Ask("Session port HOST:PORT (empty: none): ", &edited.address, 60)) return;
  if (!Ask("Its password (empty: none): ", &edited.password, 60, true)) return;
  if (std::string problem = ListenProblem(edited); !problem.empty()) {
    Say(kError, problem);
    return;
  }
  state_.listen = edited;
  changed_ = true;
  Say(kGood, "Session port: " + (edited.address.empty() ? "none" : edited.address) +
                 (edited.password.empty() ? "" : " (password set)"));
}

bool Screen::Save() {
  std::string error;
  if (!SaveSetup(state_, &error)) {
    Say(kError, error);
    return false;
  }
  changed_ = false;
  return true;
}

void Screen::Move(int by) {
  int& sel = selected_[page_];
  sel = std::clamp(sel + by, 0, Count() - 1);
}

ScreenResult Screen::Run() {
  if (!state_.existed)
    Say(kGood, "No configuration yet: choose the settings, add a data file, and save.");
  for (;;) {
    Draw();
    int k = Key();
    switch (k) {
      case 0x100 + key::kUp:
        Move(-1);
        break;
      case 0x100 + key::kDown:
        Move(1);
        break;
      case 0x100 + key::kPgUp:
        Move(-kListRows);
        break;
      case 0x100 + key::kPgDn:
        Move(kListRows);
        break;
      case 0x100 + key::kHome:
        Move(-Count());
        break;
      case 0x100 + key::kEnd:
        Move(Count());
        break;
      case key::kTab:
      case 0x100 + key::kLeft:
      case 0x100 + key::kRight:
        page_ = page_ == kSettings ? kFiles : kSettings;
        break;
      case key::kEnter:
      case '\n':
        if (page_ == kSettings)
          EditSetting(ConfigSettings()[selected_[kSettings]]);
        else
          EditEntry(selected_[kFiles] + 1);
        break;
      case 0x100 + key::kDelete:
        if (page_ == kFiles) {
          SetEntry(&state_, selected_[kFiles] + 1, "");
          changed_ = true;
        }
        break;
      case 'P':
      case 'p':
        EditListen();
        break;
      case 0x100 + key::kF10:
      case 'S':
      case 's':
        if (Save()) return ScreenResult::kSaved;
        break;
      case key::kEsc: {
        if (!changed_) return ScreenResult::kQuit;
        Say(kGood, "Save the changes? (y/n, Esc leaves without saving)");
        Draw();
        int answer = Key();
        if (answer == 'y' || answer == 'Y') {
          if (Save()) return ScreenResult::kSaved;
        } else if (answer == 'n' || answer == 'N' || answer == key::kEsc) {
          return ScreenResult::kQuit;
        } else {
          Say(kNormal, "");
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

ScreenResult RunSetupScreen(SetupState* state, const std::string& then_start) {
  return Screen(state, then_start).Run();
}

}  // namespace qv::setup
