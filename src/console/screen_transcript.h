#pragma once

#include <string>

#include "console/screen_model.h"

namespace kelpin {

// The screen as plain terminal output, for printing into the normal screen
// after the program has left full-screen mode: the rows up to the last one
// that shows anything, each without its trailing blanks, drawn with SGR
// colours and glyphs (UTF-8, or ASCII with stand-ins), each ending in SGR 0
// and a newline. Nothing else reaches the terminal, whatever the cells hold.
std::string screenTranscript(const ScreenModel& screen, bool unicode, int colourCount);

}  // namespace kelpin
