#include "session/primitives.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/screen_model.h"
#include "platform/termination.h"
#include "platform/wait.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/screen_output.h"
#include "session/scrollback.h"

namespace qv {

namespace {

constexpr char kEsc = 27;

// A received byte onto the screen.
void Show(char c) {
  Con().Write(std::string_view(&c, 1));
}

void WriteToFiles(char c) {
  if (CaptureFile && c != '\b') {
    std::fputc(static_cast<unsigned char>(c), CaptureFile);
    return;
  }
  if (AssistFile) std::fputc(static_cast<unsigned char>(c), AssistFile);
  if (ViewFile) std::fputc(static_cast<unsigned char>(c), ViewFile);
}

// Ordinary received characters: onto the screen, into the scroll-back and the
// open files.
void Deliver(const char* text, size_t n) {
  Con().Write(std::string_view(text, n));
  ScrollStore(text, n);
  if (CaptureFile || AssistFile || ViewFile)
    for (size_t i = 0; i < n; ++i)
      if (text[i] != '\r') WriteToFiles(text[i]);
}

// Answers what the screen model owes the host (the cursor-position report).
void SendHostReplies() {
  std::string replies = Con().TakeHostReplies();
  for (char c : replies) Async_Send(Port, c);
}

void ReportOverrun() {
  ConWrite("Buffer overrun.  Make communications buffer larger.\n");
  WaitKey();
}

// The characters of n ring entries, sixteen at a time.
void EntryCharacters(const uint16_t* entries, int n, char* out) {
  using Entries = uint16_t __attribute__((vector_size(32)));
  using Chars = uint8_t __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Entries e;
    std::memcpy(&e, entries + i, sizeof e);
    const Chars c = __builtin_convertvector(e, Chars);  // the low bytes
    std::memcpy(out + i, &c, sizeof c);
  }
  for (; i < n; ++i) out[i] = static_cast<char>(entries[i] & 0xFF);
}

// An escape sequence from the BBS has begun and not yet ended.
bool in_sequence = false;

// The character that ends an escape sequence.
bool EndsSequence(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u != '[' && u < 0x80;
}

// The sequence has ended: what the screen owes the host goes out.
void SequenceEnded() {
  in_sequence = false;
  SendHostReplies();
}

// The rest of an escape sequence, up to its final letter, as far as the ring
// holds it: shown and stored, whatever the entries' status, never returned. A
// sequence the BBS leaves unfinished is taken up again by the next receive,
// so nothing waits for its end.
void ConsumeEscapeSequence() {
  for (bool ended = false; !ended;) {
    if (!Async_RingHasEntries(Port)) Async_Pump(Port);
    RingRun run(Port, kRunChars);
    if (!run.open()) return;  // the ring is dry: the sequence goes on later
    uint16_t entry;
    while (!ended && run.Peek(run.ring(), &entry)) {
      run.Take();
      ended = EndsSequence(static_cast<char>(entry & 0xFF));
    }
    const int n = run.taken_count();
    char text[kRunChars];
    EntryCharacters(run.taken(), n, text);
    run.Settle();
    Con().Write(std::string_view(text, n));
    ScrollStore(text, n);
  }
  SequenceEnded();
}

// Keys typed while a reader waited, for the main loop in their order.
std::deque<int> held_keys;
constexpr size_t kMaxHeldKeys = 256;

void HoldKey(int k, int scan) {
  if (held_keys.size() + 2 > kMaxHeldKeys) return;
  held_keys.push_back(k);
  if (k == key::kExtended) held_keys.push_back(scan);
}

// A reader's look at the keyboard: one key, if one is waiting. True when the
// reader must give up (ESC). In WaitFor, Enter sends a carriage return; other
// keys are held.
bool KeyboardAbort(Pull pull) {
  KeysLooked();
  if (!KeyWaiting()) return false;
  int scan = 0;
  int k = ReadKeyFull(&scan);
  if (k == kEsc) {
    EscPressedOn = 1;
    return true;
  }
  if (pull == Pull::kWaitFor && k == 13) {
    SendString("!");
  } else {
    HoldKey(k, scan);
  }
  return false;
}

// What the running reader waits for: a text (with `more` other texts of a
// list), or a kind of thing; said on the status line when it gives up.
struct Wanted {
  const char* text;
  const char* noun;
  int more;
};
Wanted wanted{nullptr, "the game's text", 0};

// Sets what the reader of its scope waits for, and puts back the outer
// reader's on leaving.
class Awaiting {
 public:
  explicit Awaiting(const char* text, int more = 0) : outer_(wanted) {
    wanted = {text, nullptr, more};
  }
  Awaiting(std::nullptr_t, const char* noun) : outer_(wanted) { wanted = {nullptr, noun, 0}; }
  ~Awaiting() { wanted = outer_; }
  Awaiting(const Awaiting&) = delete;
  Awaiting& operator=(const Awaiting&) = delete;

 private:
  Wanted outer_;
};

// A reader gave up on a silent line at gave_up_ms, and nothing came since.
bool gave_up = false;
int64_t gave_up_ms = 0;

// How long a reader may still wait for the line: -1 without a limit, 0 when
// it must give up. The wait runs from the line's last byte or the program's
// last send; after a give-up, only from the line's last byte, so that a
// dialogue with a silent game ends at its first wait instead of at each.
int WaitLeftMs() {
  if (ReadTimeout <= 0) return -1;
  const int64_t heard = Async_LastHeardMs(Port);
  if (gave_up && heard > gave_up_ms) gave_up = false;
  const int64_t since = gave_up ? heard : std::max(heard, Async_LastSentMs(Port));
  const int64_t left = since + ReadTimeout * int64_t{1000} - GetClock().NowMs();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, INT_MAX));
}

// "Waited 30 s for "Ver#"" on the status line; the cursor stays where the
// game's text left it.
void SayGaveUp() {
  std::string what;
  if (wanted.text) {
    what = "\"";
    for (const char* t = wanted.text; *t; ++t) what += *t >= ' ' && *t < 0x7F ? *t : '.';
    what += wanted.more > 0 ? "\" ..." : "\"";
  } else {
    what = wanted.noun;
  }
  char message[96];
  std::snprintf(message, sizeof message, "Waited %d s for %s", ReadTimeout, what.c_str());
  int x = Con().WhereX(), y = Con().WhereY();
  PrintCommandField(message);
  AnsiPrint("0m");
  Con().GotoXY(x, y);
}

void GiveUp() {
  if (!gave_up) SayGaveUp();
  gave_up = true;
  gave_up_ms = GetClock().NowMs();
}

// Idles until a key or a character may be waiting, at most ms (-1: no limit).
void Idle(int ms) {
  Con().Flush();
  WaitForInput(ms);
}

// The matching rule: a mismatch resets to 0 without comparing again.
bool Advance(const char* text, size_t* pos, char c) {
  if (c == text[*pos]) {
    if (text[++*pos] == '\0') return true;
  } else {
    *pos = 0;
  }
  return false;
}

bool EndsNumber(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\b' || c == '%' || c == ']' || c == 'T' ||
         c == 'M';
}

}  // namespace

bool LineClosed() {
  return Async_LineClosed(Port) || TerminationRequested();
}

bool InEscapeSequence() {
  return in_sequence;
}

int ReadKeyFull(int* scan) {
  int k = Con().ReadKey();
  *scan = 0;
  if (k == 0) *scan = Con().ReadKey();
  return k;
}

bool PlayerKeyWaiting() {
  return !held_keys.empty() || KeyWaiting();
}

int ReadPlayerKey() {
  gave_up = false;  // the player acts: the next dialogue waits afresh
  if (held_keys.empty()) return Con().ReadKey();
  int k = held_keys.front();
  held_keys.pop_front();
  return k;
}

int WaitKey() {
  Con().Flush();
  int k = ReadPlayerKey();
  if (k == key::kExtended) ReadPlayerKey();
  return k;
}

namespace {

// One entry taken from the ring as Async_Receive returned it (r 0: none).
int16_t TakeReceived(char* c, int16_t r, char ch) {
  *c = ch;
  if (r == 0) return 0;
  Show(ch);
  if (r != 1 && static_cast<unsigned char>(ch) == 0xFF) {
    ReportOverrun();
    return 0;
  }
  ScrollStore(ch);
  if (in_sequence) {
    if (EndsSequence(ch)) {
      SequenceEnded();
    } else {
      ConsumeEscapeSequence();
    }
    return 0;
  }
  if (ch == kEsc) {
    TWAnsiOn = 1;
    in_sequence = true;
    ConsumeEscapeSequence();
    return 0;
  }
  if (ch == '\r') return 1;
  if (CaptureFile || AssistFile || ViewFile) WriteToFiles(ch);
  return 1;
}

}  // namespace

int16_t AsyncReceive(char* c) {
  PaceRedraw();
  char ch;
  const int16_t r = Async_Receive(Port, &ch);
  return TakeReceived(c, r, ch);
}

void detail::SettleRun(uint64_t word) {
  RingRun run(word);
  const int n = run.taken_count();
  char text[kRunChars];
  EntryCharacters(run.taken(), n, text);
  run.Settle();
  run_unsettled = false;
  keys_due_in -= n;
  if (n > 0) Deliver(text, static_cast<size_t>(n));
  PaceRedraw();
}

uint64_t detail::Refill(uint64_t word, Pull pull) {
  if (RingRun(word).open()) SettleRun(word);
  for (;;) {
    if (keys_due_in <= 0) {
      if (pull == Pull::kMainLoop) return RingRun().word();
      if (KeyboardAbort(pull)) return RingRun().word();
    }
    if (!Async_RingHasEntries(Port)) Async_Pump(Port);
    if (Async_RingHasEntries(Port)) {
      // Runs do not nest: a loop settles before it lets anything else receive.
      assert(!run_unsettled);
      RingRun run(Port, std::min(keys_due_in, kRunChars));
      uint16_t entry = 0;
      run.Peek(run.ring(), &entry);
      if (((entry >> 8) & kDamagedStatusBits) == 0 && (entry & 0xFF) != kEsc && !in_sequence) {
        run_unsettled = true;
        run.Take();
        ModemData = static_cast<char>(entry & 0xFF);
        return run.word() | kGot;
      }
      // A damaged entry, the overflow mark or an escape sequence, begun or
      // going on.
      --keys_due_in;
      if (AsyncReceive(&ModemData)) return RingRun().word() | kGot;
      continue;
    }
    // Nothing waiting on the line: the keyboard, then an idle wait.
    if (pull == Pull::kMainLoop) return RingRun().word();
    if (KeyboardAbort(pull) || LineClosed()) return RingRun().word();
    if (!KeyWaiting()) {
      const int left = WaitLeftMs();
      if (left == 0) {
        GiveUp();
        return RingRun().word();
      }
      Idle(left);
    }
  }
}

int16_t WaitFor(const char* text) {
  Awaiting awaiting(text);
  size_t pos = 0;
  for (Receiver rx(Pull::kWaitFor); rx.NextChar();)
    if (Advance(text, &pos, ModemData)) return 1;
  return 0;
}

int16_t LookFor(const char* text, const char* stop) {
  Awaiting awaiting(text);
  size_t pos = 0, stop_pos = 0;
  for (Receiver rx; rx.NextChar();) {
    if (Advance(text, &pos, ModemData)) return 1;
    if (Advance(stop, &stop_pos, ModemData)) return 0;
  }
  return 0;
}

int16_t LookForMany(int16_t count, const TextSlot* list) {
  size_t pos[25] = {};
  if (count > 25) count = 25;
  Awaiting awaiting(count > 0 ? list[0] : "", count - 1);
  // A character in none of the texts resets every entry and completes none.
  uint64_t in_texts[4] = {};
  for (int16_t i = 0; i < count; ++i)
    for (const char* t = list[i]; *t; ++t) {
      const unsigned char u = static_cast<unsigned char>(*t);
      in_texts[u >> 6] |= uint64_t{1} << (u & 63);
    }
  bool part_way = false;
  for (Receiver rx; rx.NextChar();) {
    const unsigned char u = static_cast<unsigned char>(ModemData);
    if (((in_texts[u >> 6] >> (u & 63)) & 1) == 0) {
      if (part_way) std::memset(pos, 0, sizeof pos);
      part_way = false;
      continue;
    }
    part_way = false;
    for (int16_t i = 0; i < count; ++i) {
      if (Advance(list[i], &pos[i], ModemData)) return static_cast<int16_t>(i + 1);
      part_way |= pos[i] != 0;
    }
  }
  return 0;
}

int16_t GetNumber(int16_t* out) {
  Awaiting awaiting(nullptr, "a number");
  char buf[10] = {};
  int len = 0;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return 0;
    char c = ModemData;
    if (c >= '0' && c <= '9') {
      if (len < 9) buf[len++] = c;
    } else if (c == '-') {
      if (len != 0) break;
      buf[len++] = c;
    } else if (EndsNumber(c) || c == '>' || c == ')') {
      if (len != 0) break;
    } else if (c >= 'a' && c <= 'z') {
      break;
    } else if (c == '[' || c == 'P') {
      rx.Settle();
      if (!WaitFor("]")) return 0;
      SendString(" !");
    } else if (c == ',' || c == '.' || c == '(') {
    } else {
      return 0;
    }
  }
  *out = qv::atoi(buf);
  return 1;
}

int16_t GetLong(int32_t* out) {
  Awaiting awaiting(nullptr, "a number");
  char buf[10] = {};
  int len = 0;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return 0;
    char c = ModemData;
    if (c >= '0' && c <= '9') {
      if (len < 9) buf[len++] = c;
    } else if (c == '-' || EndsNumber(c)) {
      if (len != 0) break;
    } else if (c == '[') {
      rx.Settle();
      if (!WaitFor("Pause]")) return 0;
      SendString("~!");
    } else if (c == ',' || c == '.') {
    } else {
      return 0;
    }
  }
  *out = static_cast<int32_t>(std::atol(buf));
  return 1;
}

int16_t GetString(char* out) {
  Awaiting awaiting(nullptr, "a word");
  char buf[MaxInputLine] = {};
  int len = 0;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return 0;
    unsigned char c = static_cast<unsigned char>(ModemData);
    if (std::isalnum(c) && c < 0x80) {
      if (len < MaxInputLine - 1) buf[len++] = static_cast<char>(c);
    } else if (len != 0) {
      break;
    }
  }
  std::memcpy(out, buf, len + 1);
  return 1;
}

int16_t GetStringEOL(char* out) {
  Awaiting awaiting(nullptr, "a line");
  char buf[MaxInputLine] = {};
  int len = 0;
  for (Receiver rx;;) {
    if (!rx.NextChar()) return 0;
    char c = ModemData;
    if (c == ' ') continue;
    if (c == '\r' || c == '\n') {
      if (len != 0) break;
      continue;
    }
    if (len < MaxInputLine - 1) buf[len++] = c;
  }
  std::memcpy(out, buf, len + 1);
  return 1;
}

void GetInputNumber(char* terminator) {
  InputLine[0] = '\0';
  int x = Con().WhereX(), y = Con().WhereY();
  AnsiPrint("0m");
  size_t len = 0;
  for (;;) {
    int k = WaitKey();
    if (k == '\b') {
      if (len == 0) {
        *terminator = 1;
        return;
      }
      InputLine[--len] = '\0';
      Con().GotoXY(x, y);
      ConWrite("     ");
    } else if (k >= '0' && k <= '9') {
      if (len < MaxInputLine - 1) {
        InputLine[len++] = static_cast<char>(k);
        InputLine[len] = '\0';
      }
    } else if (k != ':') {
      *terminator = static_cast<char>(k);
      return;
    }
    Con().GotoXY(x, y);
    ConWrite(InputLine);
  }
}

int16_t GetInputLine(int16_t max_length) {
  InputLine[0] = '\0';
  int x = Con().WhereX(), y = Con().WhereY();
  Con().ClrEol();
  if (max_length > MaxInputLine - 1) max_length = MaxInputLine - 1;
  int16_t len = 0;
  for (;;) {
    int k = WaitKey();
    if (k == kEsc) return 0;
    if (k == '\b') {
      if (len > 0) InputLine[--len] = '\0';
    } else if (k >= 0x20 && k <= 0x7A && len < max_length) {
      InputLine[len++] = static_cast<char>(k);
      InputLine[len] = '\0';
    }
    Con().GotoXY(x, y);
    Con().ClrEol();
    AnsiPrint("1;37m");
    ConWrite(InputLine);
    if (k == 13) return 1;
  }
}

void SendString(const char* s) {
  for (; *s; ++s) {
    switch (*s) {
      case ' ':
        Delay(100);
        break;
      case '~':
        Delay(500);
        break;
      case '!':
        Async_Send(Port, '\r');
        break;
      default:
        Async_Send(Port, *s);
        break;
    }
  }
}

void SendStringFast(const char* s) {
  for (; *s; ++s) Async_Send(Port, *s);
}

void AnsiPrint(const char* code) {
  if (!AnsiOn) return;
  std::string seq = "\x1b[";
  seq += code;
  ConWrite(seq);
}

int16_t atoi(const char* s) {
  return static_cast<int16_t>(std::atoi(s));
}

int16_t random(int16_t n) {
  return static_cast<int16_t>((static_cast<int32_t>(std::rand() & 0x7FFF) * n) / 32768);
}

int16_t abs(int16_t n) {
  return n < 0 ? static_cast<int16_t>(-n) : n;
}

void ResetPrimitivesState() {
  ModemData = 0;
  KbData = 0;
  std::memset(InputLine, 0, sizeof InputLine);
  TWAnsiOn = 0;
  CaptureFile = AssistFile = ViewFile = nullptr;
  Port = 0;
  AnsiOn = 1;
  ReadTimeout = 30;
  detail::keys_due_in = 0;
  in_sequence = false;
  held_keys.clear();
  gave_up = false;
  gave_up_ms = 0;
  EscPressedOn = 0;
}

}  // namespace qv
