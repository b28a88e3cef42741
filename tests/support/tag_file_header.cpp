/*
 * Builds the header text through headerLineFor, and derives the matching pattern from that same
 * function, so both follow its wording and layout.
 */
#include "support/tag_file_header.h"

#include <regex>

#include "state/tag_file_rules.h"

namespace kelpin::test {

namespace {

std::string escapedForRegex(std::string_view text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement, $& is the matched character and the backslash is literal, so "a.b"
    // becomes "a\.b".
    return std::regex_replace(std::string(text), special, R"(\$&)");
}

}  // namespace

std::string tagFileHeaderLine(std::string_view listName, std::string_view date, std::string_view time) {
    return headerLineFor(listName, date, time);
}

std::string tagFileHeader(std::string_view listName, std::string_view date, std::string_view time) {
    return tagFileHeaderLine(listName, date, time) + "\r\n";
}

std::string tagFileHeaderPattern(std::string_view listNamePattern) {
    // Marks that no list name, date or time holds, so the pieces around them are the header's own text.
    static constexpr std::string_view nameMark = "\x01", dateMark = "\x02", timeMark = "\x03";
    const std::string marked = headerLineFor(nameMark, dateMark, timeMark);
    // The slices below need the marks in the order name, date, time: in another order an unsigned
    // length such as date - name - 1 would wrap round.
    const std::size_t name = marked.find(nameMark), date = marked.find(dateMark), time = marked.find(timeMark);
    return escapedForRegex(marked.substr(0, name)) + std::string(listNamePattern) +
           escapedForRegex(marked.substr(name + 1, date - name - 1)) + R"(\d\d-\d\d-\d{4})" +
           escapedForRegex(marked.substr(date + 1, time - date - 1)) + R"(\d\d:\d\d:\d\d)" +
           escapedForRegex(marked.substr(time + 1));
}

}  // namespace kelpin::test
