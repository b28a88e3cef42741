#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/glyph_encoding.h"
#include "console/screen_model.h"

namespace kelpin {

// What the encoder needs to know of the terminal it draws on.
struct TerminalTraits {
    int rows = screenRows;
    int columns = screenColumns;
    GlyphEncoding glyphs = GlyphEncoding::utf8();
    int colourCount = 0;
    // The terminal knows SGR (its description has sgr0); without it (a VT52)
    // no colour or attribute sequence is sent at all.
    bool attributes = true;
    // Writing the bottom-right cell scrolls the screen (automatic margins
    // without the delayed wrap that most emulators have).
    bool lastCellScrolls = false;
    // The bytes that move the cursor to a row and column (1-based).
    std::function<std::string(int row, int column)> moveCursor;
    // The bytes that clear the whole terminal; empty when it has none.
    std::string clearScreen;
};

// Turns the screen model into the bytes a terminal needs to show it, as one
// frame: it keeps a copy of the cells the terminal shows and sends only the
// cells that changed, each run behind one cursor move, colours as SGR only
// where they change, glyphs as the terminal's GlyphEncoding says, then the cursor
// to its place. Nothing of a cell's byte ever goes out as a control code.
class FrameEncoder {
public:
    explicit FrameEncoder(TerminalTraits traits);

    // The bytes that turn what the terminal shows into the screen; empty
    // when it shows it already. The part of the model beyond the terminal's
    // size is left out.
    std::string frame(const ScreenModel& screen);
    // The bytes that show the text alone on a cleared terminal, wrapped at
    // its width, in place of the screen; empty when it shows it already.
    std::string notice(std::string_view text);
    // What the terminal shows is unknown (another program wrote on it, or it
    // was resized): the next frame clears it and draws every cell.
    void forget();
    // A new size; everything is drawn afresh.
    void resize(int rows, int columns);
    // The bytes that put the pen back to the terminal's default.
    static std::string_view defaultPen();

    const TerminalTraits& traits() const { return traits_; }

private:
    // Forgets what the terminal shows and clears it.
    void startAfresh(std::string& out);
    void appendCells(std::string& out, const ScreenModel& screen, int row, int first, int last);
    void appendCursorMove(std::string& out, int row, int column);

    TerminalTraits traits_;
    std::optional<ScreenModel> shown_;
    std::optional<std::string> noticeShown_;
    // The colours the terminal's pen draws in, nothing when unknown.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> penColours_;
    // Where the terminal's cursor is, 0 when unknown (after a row's last cell).
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
};

}  // namespace kelpin
