/*
 * Holds the name rules that lookups and sorting share: versions are cut off and case is folded for
 * ASCII letters only, so other bytes compare as they are, whatever the locale.
 */
#include "discs/list_names.h"

#include <algorithm>

namespace kelpin {

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view withoutVersion(std::string_view name) {
    // Only the last semicolon counts, and only digits after it make a version: "A;1;2" gives
    // "A;1", while "A;" and "A;B" stay whole.
    const std::size_t semicolon = name.rfind(';');
    if (semicolon == std::string_view::npos) return name;
    const std::string_view version = name.substr(semicolon + 1);
    const bool digits =
        !version.empty() && std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? name.substr(0, semicolon) : name;
}

bool sameWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

bool namedBefore(std::string_view a, std::string_view b) {
    const auto foldedBefore = [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
            return static_cast<unsigned char>(upperAscii(p)) < static_cast<unsigned char>(upperAscii(q));
        });
    };
    // Names equal but for case fall through to their bytes: "README" goes before "readme".
    if (foldedBefore(a, b)) return true;
    if (foldedBefore(b, a)) return false;
    return a < b;
}

std::optional<int> listPreference(std::string_view name) {
    const std::string_view bare = withoutVersion(name);
    // The first match is the best rank: "files.bbs;1" gives 0, "DESCRIPT.ION" 6.
    for (int rank = 0; rank < static_cast<int>(std::size(bbsListNames)); ++rank) {
        if (sameWithoutCase(bare, bbsListNames[rank])) return rank;
    }
    return std::nullopt;
}

}  // namespace kelpin
