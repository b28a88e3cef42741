/*
 * Walks the text one character at a time as the current LC_CTYPE decodes it, so the same bytes can
 * come out differently under another locale.
 */
#include "console/escaped_text.h"

#include <cwchar>
#include <cwctype>

namespace kelpin {

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char byte : bytes) {
        // A plain char may be negative and would index before the table; as unsigned, 0x9B gives 9
        // and b.
        const auto value = static_cast<unsigned char>(byte);
        out += "\\x";
        out += hex[value >> 4];
        out += hex[value & 0xF];
    }
}

}  // namespace

std::string escapedForTerminal(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    while (!text.empty()) {
        wchar_t character = 0;
        std::size_t used = std::mbrtowc(&character, text.data(), text.size(), &state);
        // -2 is a character cut off by the text's end: no more bytes will come, so it is escaped
        // like an invalid one.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // Not a character here: this byte alone, and decoding starts afresh.
            state = std::mbstate_t{};
            appendEscaped(out, text.substr(0, 1));
            text.remove_prefix(1);
            continue;
        }
        // Without this nothing would be removed and the loop would never end.
        if (used == 0) used = 1;  // a zero byte
        const std::string_view bytes = text.substr(0, used);
        if (character == L'\\') {
            out += "\\\\";
        } else if (character != 0 && std::iswprint(static_cast<wint_t>(character))) {
            out += bytes;
        } else {
            // A control of several bytes is written whole: U+0085 in UTF-8 becomes \xc2\x85.
            appendEscaped(out, bytes);
        }
        text.remove_prefix(used);
    }
    return out;
}

}  // namespace kelpin
