#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelpin {

// The terminal's line-drawing set as terminfo describes it.
struct LineDrawingSet {
    std::string enter;  // smacs
    std::string leave;  // rmacs
    // acsc: pairs of a VT100 line-drawing symbol ('q' for a horizontal line,
    // 'l' for an upper left corner, ...) and the byte that draws it in the set.
    std::string symbols;
};

// How the glyph of each byte of the screen (in the code page in use,
// code_page.h) goes out to a
// terminal. In a UTF-8 locale, as UTF-8. Elsewhere, a glyph goes out as the
// byte that the locale's character set has for it (Latin-1's é); a box,
// line or shade glyph through the terminal's line-drawing set, double lines
// as single ones since the set has no others; without the set, lines and
// corners as ASCII - | +, shades and blocks as #, arrows as < > ^ v; a
// letter with a mark as its plain letter (é as e); the rest as the
// stand-in. Nothing but printable bytes ever stands for a glyph, so no byte
// of a cell reaches the terminal as a control code.
class GlyphEncoding {
public:
    // A character set's byte for a glyph, nothing where it has none.
    using ByteFor = std::function<std::optional<unsigned char>(char32_t)>;

    static GlyphEncoding utf8();
    GlyphEncoding(const ByteFor& localeByte, const LineDrawingSet& lineDrawing);
    // For the locale in force (LC_CTYPE) on a terminal with that set.
    static GlyphEncoding forLocale(const LineDrawingSet& lineDrawing);

    // Appends the bytes of one glyph; `inLineDrawing` says whether the
    // terminal draws in the line-drawing set, switched as the glyph needs.
    void append(std::string& out, unsigned char byte, bool& inLineDrawing) const;
    // Leaves the line-drawing set if the terminal draws in it.
    void leaveLineDrawing(std::string& out, bool& inLineDrawing) const;

private:
    struct Glyph {
        std::array<char, 4> bytes{};
        std::uint8_t length = 0;
        bool lineDrawing = false;
    };
    GlyphEncoding() = default;

    std::array<Glyph, 256> glyphs_{};
    std::string enterLineDrawing_;
    std::string leaveLineDrawing_;
};

// The byte that the character set of the locale in force has for a
// character, when it is a single printable byte beyond ASCII (never a C1
// control, which a terminal may take as a control code).
std::optional<unsigned char> localeByteFor(char32_t character);

}  // namespace kelpin
