#pragma once

#include <string>

#include "console/glyph_encoding.h"
#include "console/screen_model.h"

namespace kelpin {

// The screen as plain terminal output, for printing into the normal screen
// after the program has left full-screen mode: the rows up to the last one
// that shows anything, each without its trailing blanks, drawn with SGR
// colours and glyphs as the terminal takes them, each ending in SGR 0
// and a newline. Nothing else reaches the terminal but the switches into and
// out of its line-drawing set, whatever the cells hold.
std::string screenTranscript(const ScreenModel& screen, const GlyphEncoding& glyphs, int colourCount);

}  // namespace kelpin
