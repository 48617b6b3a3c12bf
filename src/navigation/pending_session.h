#pragma once
// The session's screen helpers that the searches use: the sector colour
// classes, the sector summary and the empty-search notice.
#include "session/screen_output.h"
