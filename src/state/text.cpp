/*
 * Small text helpers that return new strings, except for the prefix, which is a view into the
 * caller's text.
 */
#include "state/text.h"

namespace kelpin {

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string spaces(std::size_t count) { return std::string(count, ' '); }

std::string numberText(std::int64_t number) { return std::to_string(number); }

std::string_view firstChars(std::string_view text, std::size_t count) { return text.substr(0, count); }

std::string centred(std::string_view text) {
    const std::size_t length = text.size();
    const std::size_t gap = length > 80 ? length - 80 : 80 - length;
    // Half the gap, a half going to the even neighbour.
    std::size_t indent = gap / 2;
    // 77 characters leave a gap of 3, and 1.5 goes up to 2; 75 leave 5, and 2.5 stays at 2.
    if (gap % 2 == 1 && indent % 2 == 1) ++indent;
    return spaces(indent) + std::string(text);
}

}  // namespace kelpin
