/*
 * Turns the screen model into terminal output in two passes: the first finds the last row that
 * shows anything, the second writes each row up to its last shown column. Colour and line-drawing
 * state start anew in every row, so no row relies on the one before.
 */
#include "console/screen_transcript.h"

#include <optional>

#include "console/code_page.h"
#include "console/terminal_colours.h"

namespace kelpin {

namespace {

// Judged by the glyph, so a space on a coloured background is blank too.
bool isBlank(const Cell& cell) { return glyphOf(cell.byte) == U' '; }

// The last column of the row that shows anything, 0 for a blank row.
int lastShownColumn(const ScreenModel& screen, int row) {
    for (int column = screenColumns; column >= 1; --column) {
        if (!isBlank(screen.cell(row, column))) return column;
    }
    return 0;
}

}  // namespace

std::string screenTranscript(const ScreenModel& screen, const GlyphEncoding& glyphs, int colourCount) {
    int lastRow = 0;
    for (int row = 1; row <= screenRows; ++row) {
        if (lastShownColumn(screen, row) > 0) lastRow = row;
    }
    std::string text;
    for (int row = 1; row <= lastRow; ++row) {
        // Empty at first, so a row's first cell writes its colours again after the previous row's
        // SGR 0.
        std::optional<std::string> sgrInForce;
        const int width = lastShownColumn(screen, row);
        bool inLineDrawing = false;
        for (int column = 1; column <= width; ++column) {
            const Cell& cell = screen.cell(row, column);
            std::string sgr = sgrFor(cell.foreground, cell.background, colourCount);
            if (sgr != sgrInForce) {
                text += sgr;
                sgrInForce = std::move(sgr);
            }
            glyphs.append(text, cell.byte, inLineDrawing);
        }
        glyphs.leaveLineDrawing(text, inLineDrawing);
        text += "\x1b[0m\n";
    }
    return text;
}

}  // namespace kelpin
