#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpin {

// Texts are 8-bit characters; only the ASCII letters a to z change case.
std::string upper(std::string_view text);
std::string spaces(std::size_t count);
std::string numberText(std::int64_t number);
// The first count characters, or the whole text when it is shorter.
std::string_view firstChars(std::string_view text, std::size_t count);

// The text behind the blanks that centre it on an 80-column row.
std::string centred(std::string_view text);

}  // namespace kelpin
