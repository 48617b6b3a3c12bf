#pragma once
// What each control byte, ESC and CSI sequence does to the screen, with the
// semantics of the DOS console's ANSI driver. Unknown sequences do nothing.
#include <cstdint>

#include "platform/screen_parser.h"

namespace qv {

class ScreenModel;

void DispatchControl(ScreenModel& screen, uint8_t byte);
void DispatchEscape(ScreenModel& screen, const ScreenSequence& seq);
void DispatchCsi(ScreenModel& screen, const ScreenSequence& seq);

}  // namespace qv
