#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_terminal.h"

namespace kelpin::test {

// The text of a row from a column on, without trailing blanks.
std::string rowFrom(const ScreenModel& screen, int row, int column = 1);

// Whether one of the screen's rows shows the text.
bool showsText(const ScreenModel& screen, std::string_view text);

// The latest of the frames whose screen shows the text on one of its rows.
const ScreenModel* lastFrameShowing(const std::vector<ScriptedTerminal::Frame>& frames, std::string_view text);

// The screen as a picture of text: its 25 rows, each without trailing blanks.
std::vector<std::string> screenPicture(const ScreenModel& screen);

// "" when the shown picture is the expected one (rows missing from either
// are blank, trailing blanks do not count); otherwise both pictures, row by
// row, each byte as its code page 437 glyph, the rows that differ marked and
// the first byte that tells each pair apart, for a failure message:
//
//     row 3 differs (- expected, + shown):
//        1|KelPin BBS File View ...
//        2|
//     -  3|KelPin Is Working On The FILES.LST File.
//     +  3|KelPin Is Working On The FILES.TXT File.
//        ...
//       row 3 column 32: 0x4c expected, 0x54 shown
std::string pictureDifference(const std::vector<std::string>& expected, const std::vector<std::string>& shown);

}  // namespace kelpin::test
