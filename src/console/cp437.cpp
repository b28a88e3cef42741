#include "console/cp437.h"

#include "console/utf8.h"

namespace kelpin {

std::optional<unsigned char> cp437ByteFor(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<unsigned char>(character);
    // Only the pictures of the control range and the upper half remain; a
    // linear look-up is plenty for typed keys.
    for (unsigned byte = 0x01; byte < 0x100; ++byte) {
        if (byte >= 0x20 && byte < 0x7F) continue;
        if (cp437Glyphs[byte] == character) return static_cast<unsigned char>(byte);
    }
    return std::nullopt;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) appendUtf8(text, cp437Glyph(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace kelpin
