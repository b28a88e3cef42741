#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace kelpin {

// The characters of a DOS code page: what each byte of a list is on the
// screen, on paper and in text written out, and which byte a typed
// character is. The bytes a page gives as control codes (0x00-0x1F, 0x7F)
// keep code page 437's pictures, so no byte of a file ever reaches a
// terminal as a control code; a byte the page leaves undefined shows as
// U+FFFD.
class CodePage {
public:
    // Code page 437 as kelpin has always drawn it.
    constexpr CodePage() : glyphs_(cp437Glyphs) {}
    // The page of that number, its characters taken from the C library's
    // iconv; nothing for a number that names no DOS code page iconv knows.
    static std::optional<CodePage> numbered(int number);

    int number() const { return number_; }
    char32_t glyph(unsigned char byte) const { return glyphs_[byte]; }
    // The byte whose glyph a typed character is: printable ASCII stands for
    // itself; nothing for characters the page cannot show.
    std::optional<unsigned char> byteFor(char32_t character) const;
    // The bytes as their glyphs, in UTF-8.
    std::string toUtf8(std::string_view bytes) const;

private:
    int number_ = 437;
    std::array<char32_t, 256> glyphs_;
};

// The DOS code pages that this machine's iconv knows, in ascending order.
std::vector<int> knownCodePages();

// The page of the run (437 until another is chosen): the one table that the
// screens, the printout, text written out and typing take their characters
// from. It is chosen once at start, before a terminal or a thread is made.
const CodePage& pageInUse();
void usePage(const CodePage& page);

inline char32_t glyphOf(unsigned char byte) { return pageInUse().glyph(byte); }

}  // namespace kelpin
