#pragma once
// Turning what ncurses reads from the terminal into the PC keyboard's codes:
// an ordinary key is its byte, an extended key is 0 followed by its scan code.
namespace qv {

struct KeyCodes {
  int count = 0;  // 0: not a key for the program (resize, mouse, unknown)
  int code[2] = {};
};

// value is what get_wch() stored; is_function is true when it returned
// KEY_CODE_YES. Characters beyond ASCII become their CP437 byte.
KeyCodes DecodeCursesKey(int value, bool is_function);

}  // namespace qv
