#pragma once

#include <string>

namespace kelpin {

// Appends the UTF-8 encoding of a Unicode code point (a surrogate or a value
// beyond U+10FFFF becomes U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace kelpin
