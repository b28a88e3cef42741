/*
 * Small text helpers that keep no state and do not depend on the locale.
 */
#include "core/text.h"

namespace kelpin {

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Only ASCII letters change; bytes from 0x80 up pass through untouched.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string spaces(std::size_t count) { return std::string(count, ' '); }

std::string numberText(std::int64_t number) { return std::to_string(number); }

std::string_view firstChars(std::string_view text, std::size_t count) {
    // A count beyond the end gives the whole text. The view borrows the caller's characters.
    return text.substr(0, count);
}

}  // namespace kelpin
