#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelpin {

// Appends the UTF-8 encoding of a Unicode code point (a surrogate or a value
// beyond U+10FFFF becomes U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);

// The code points of well-formed UTF-8; nothing for any other bytes (an
// overlong form, a surrogate, a stray or missing continuation byte).
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Whether the character set of the locale in force (LC_CTYPE) is UTF-8.
bool localeUsesUtf8();

}  // namespace kelpin
