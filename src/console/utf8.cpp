/*
 * Turns Unicode code points into UTF-8 bytes and back, and asks the C library for the locale's
 * character set. The two directions treat bad input differently: the encoder puts U+FFFD in place
 * of a value it cannot encode, while the decoder gives up on the whole string at the first fault.
 * No state is kept between calls.
 */
#include "console/utf8.h"

#include <langinfo.h>

#include <cstring>

namespace kelpin {

void appendUtf8(std::string& out, char32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
    auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // Four bits, then six and six: U+20AC gives 0xE2 0x82 0xAC.
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string codePoints;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        char32_t codePoint = lead;
        // The smallest code point that needs this length. 0xE0 0x80 0x80 decodes to 0, which is
        // below 0x800, so it is refused as overlong.
        char32_t least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, codePoint = lead & 0x07, least = 0x10000;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3, codePoint = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2, codePoint = lead & 0x1F, least = 0x80;
        } else if (lead >= 0x80) {
            // Reached by stray continuation bytes, by 0xC0 and 0xC1, which could only begin
            // overlong forms, and by leads above 0xF4.
            return std::nullopt;
        }
        // Checked before the loop, so that bytes[i + k] never reaches past the end.
        if (bytes.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return std::nullopt;
        }
        codePoints.push_back(codePoint);
        i += length;
    }
    return codePoints;
}

bool localeUsesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace kelpin
