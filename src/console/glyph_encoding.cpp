#include "console/glyph_encoding.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "console/code_page.h"
#include "console/utf8.h"

namespace kelpin {

namespace {

// What a terminal that cannot show a glyph shows instead.
constexpr char standIn = '?';

// A glyph of the VT100 line-drawing set: the symbol that names it in acsc,
// and its ASCII look-alike ('\0' for none), as ncurses falls back on.
struct LineDrawingGlyph {
    char32_t glyph;
    char symbol;
    char lookAlike;
};

// clang-format off
constexpr LineDrawingGlyph lineDrawingGlyphs[] = {
    // Lines, corners, tees and crosses; the set has no double lines.
    {U'─', 'q', '-'}, {U'═', 'q', '-'}, {U'│', 'x', '|'}, {U'║', 'x', '|'},
    {U'┌', 'l', '+'}, {U'╔', 'l', '+'}, {U'╒', 'l', '+'}, {U'╓', 'l', '+'},
    {U'┐', 'k', '+'}, {U'╗', 'k', '+'}, {U'╕', 'k', '+'}, {U'╖', 'k', '+'},
    {U'└', 'm', '+'}, {U'╚', 'm', '+'}, {U'╘', 'm', '+'}, {U'╙', 'm', '+'},
    {U'┘', 'j', '+'}, {U'╝', 'j', '+'}, {U'╛', 'j', '+'}, {U'╜', 'j', '+'},
    {U'├', 't', '+'}, {U'╠', 't', '+'}, {U'╞', 't', '+'}, {U'╟', 't', '+'},
    {U'┤', 'u', '+'}, {U'╣', 'u', '+'}, {U'╡', 'u', '+'}, {U'╢', 'u', '+'},
    {U'┬', 'w', '+'}, {U'╦', 'w', '+'}, {U'╤', 'w', '+'}, {U'╥', 'w', '+'},
    {U'┴', 'v', '+'}, {U'╩', 'v', '+'}, {U'╧', 'v', '+'}, {U'╨', 'v', '+'},
    {U'┼', 'n', '+'}, {U'╬', 'n', '+'}, {U'╪', 'n', '+'}, {U'╫', 'n', '+'},
    // Shades and the block, arrows.
    {U'░', 'a', '#'}, {U'▒', 'a', '#'}, {U'▓', 'a', '#'}, {U'█', '0', '#'},
    {U'←', ',', '<'}, {U'→', '+', '>'}, {U'↑', '-', '^'}, {U'↓', '.', 'v'},
    // Signs that have no look-alike.
    {U'°', 'f', '\0'}, {U'±', 'g', '\0'}, {U'·', '~', '\0'}, {U'∙', '~', '\0'}, {U'♦', '`', '\0'},
    {U'π', '{', '\0'}, {U'≤', 'y', '\0'}, {U'≥', 'z', '\0'}, {U'£', '}', '\0'},
};
// clang-format on

// The plain letter of each letter with a mark from U+00C0 to U+017F (Latin-1
// and Latin Extended-A, which hold those of every code page), a blank where
// there is none (Æ, ß, ×): where the locale lacks the letter, "café" reads
// as "cafe", not "caf?".
constexpr char32_t firstMarked = 0xC0;
constexpr std::string_view plainLetters =
    "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  aaaaaa ceeeeiiiidnooooo ouuuuy y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi  JjKk LlLlLlL"
    "lLlNnNnNn   OoOoOo  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz ";

char plainLetter(char32_t glyph) {
    if (glyph == U'ƒ') return 'f';
    if (glyph < firstMarked || glyph - firstMarked >= plainLetters.size()) return '\0';
    const char plain = plainLetters[glyph - firstMarked];
    return plain == ' ' ? '\0' : plain;
}

const LineDrawingGlyph* lineDrawingGlyph(char32_t glyph) {
    for (const LineDrawingGlyph& entry : lineDrawingGlyphs) {
        if (entry.glyph == glyph) return &entry;
    }
    return nullptr;
}

// A byte that no terminal takes as a control code: not C0, DEL or C1.
bool isPrintable(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

// The byte that draws each symbol in the set; 0 where the set lacks it or
// would need a control code for it.
std::array<unsigned char, 128> symbolBytes(const LineDrawingSet& set) {
    std::array<unsigned char, 128> bytes{};
    if (set.enter.empty() || set.leave.empty()) return bytes;
    for (std::size_t at = 0; at + 1 < set.symbols.size(); at += 2) {
        const auto symbol = static_cast<unsigned char>(set.symbols[at]);
        const auto drawn = static_cast<unsigned char>(set.symbols[at + 1]);
        if (symbol < bytes.size() && isPrintable(drawn)) bytes[symbol] = drawn;
    }
    return bytes;
}

}  // namespace

GlyphEncoding GlyphEncoding::utf8() {
    GlyphEncoding encoding;
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string bytes;
        appendUtf8(bytes, glyphOf(static_cast<unsigned char>(byte)));
        Glyph& glyph = encoding.glyphs_[byte];
        glyph.length = static_cast<std::uint8_t>(bytes.copy(glyph.bytes.data(), glyph.bytes.size()));
    }
    return encoding;
}

GlyphEncoding::GlyphEncoding(const ByteFor& localeByte, const LineDrawingSet& lineDrawing)
    : enterLineDrawing_(lineDrawing.enter), leaveLineDrawing_(lineDrawing.leave) {
    const std::array<unsigned char, 128> symbols = symbolBytes(lineDrawing);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t character = glyphOf(static_cast<unsigned char>(byte));
        Glyph& glyph = glyphs_[byte];
        glyph.length = 1;
        const LineDrawingGlyph* drawing = lineDrawingGlyph(character);
        if (character < 0x80) {
            glyph.bytes[0] = static_cast<char>(character);
        } else if (const std::optional<unsigned char> own = localeByte(character); own && isPrintable(*own)) {
            glyph.bytes[0] = static_cast<char>(*own);
        } else if (drawing && symbols[static_cast<unsigned char>(drawing->symbol)] != 0) {
            glyph.bytes[0] = static_cast<char>(symbols[static_cast<unsigned char>(drawing->symbol)]);
            glyph.lineDrawing = true;
        } else if (drawing && drawing->lookAlike != '\0') {
            glyph.bytes[0] = drawing->lookAlike;
        } else if (const char plain = plainLetter(character); plain != '\0') {
            glyph.bytes[0] = plain;
        } else {
            glyph.bytes[0] = standIn;
        }
    }
}

GlyphEncoding GlyphEncoding::forLocale(const LineDrawingSet& lineDrawing) {
    if (localeUsesUtf8()) return utf8();
    return GlyphEncoding(localeByteFor, lineDrawing);
}

void GlyphEncoding::append(std::string& out, unsigned char byte, bool& inLineDrawing) const {
    const Glyph& glyph = glyphs_[byte];
    if (glyph.lineDrawing != inLineDrawing) {
        out += glyph.lineDrawing ? enterLineDrawing_ : leaveLineDrawing_;
        inLineDrawing = glyph.lineDrawing;
    }
    out.append(glyph.bytes.data(), glyph.length);
}

void GlyphEncoding::leaveLineDrawing(std::string& out, bool& inLineDrawing) const {
    if (inLineDrawing) out += leaveLineDrawing_;
    inLineDrawing = false;
}

#ifndef __STDC_ISO_10646__
#error "the locale's bytes are looked up by Unicode code point, which wchar_t must hold"
#endif

std::optional<unsigned char> localeByteFor(char32_t character) {
    if (character < 0x80) return std::nullopt;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) != 1) return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (!isPrintable(byte) || byte < 0x80) return std::nullopt;
    return byte;
}

}  // namespace kelpin
