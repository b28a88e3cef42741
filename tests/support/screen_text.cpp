/*
 * Turns a ScreenModel's rows into plain text, searches them, and sets two such pictures against
 * each other for a failure message. Rows stay raw bytes while they are compared, and only
 * numberedRow turns them into glyphs, so two bytes that look alike still count as different.
 * screenPicture gathers its rows through rowFrom, in the form that pictureDifference takes.
 */
#include "support/screen_text.h"

#include <algorithm>
#include <cstdio>

#include "console/code_page.h"
#include "console/utf8.h"

namespace kelpin::test {

namespace {

std::string withoutTrailingBlanks(std::string text) {
    // For an empty or blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A row as the screen shows it, each byte as its glyph: no control code
// reaches the terminal of whoever reads the failure message.
std::string glyphs(std::string_view row) {
    std::string text;
    for (const char byte : row) appendUtf8(text, glyphOf(static_cast<unsigned char>(byte)));
    return text;
}

std::string numberedRow(char mark, std::size_t number, std::string_view row) {
    std::string prefix = std::to_string(number);
    // Pads to four places with at least one blank, so that the mark never overwrites a digit: 3
    // becomes "   3", then "-  3".
    prefix.insert(0, prefix.size() < 3 ? 4 - prefix.size() : 1, ' ');
    prefix[0] = mark;
    return prefix + "|" + glyphs(row) + "\n";
}

// The byte at a column of each row that tells them apart, where their glyphs
// may look alike (a NUL and a blank).
std::string firstDifferentByte(std::string_view expected, std::string_view shown) {
    // Stops at the first unequal byte or the end of the shorter row: "AB" against "ABC" gives
    // column 3, the end expected, 0x43 shown.
    std::size_t column = 0;
    while (column < expected.size() && column < shown.size() && expected[column] == shown[column]) ++column;
    auto byteAt = [column](std::string_view row) {
        char text[16];
        if (column < row.size()) {
            std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned char>(row[column]));
        } else {
            std::snprintf(text, sizeof text, "the end");
        }
        return std::string(text);
    };
    return "column " + std::to_string(column + 1) + ": " + byteAt(expected) + " expected, " + byteAt(shown) + " shown";
}

}  // namespace

std::string rowFrom(const ScreenModel& screen, int row, int column) {
    // Columns count from 1 and substr from 0; a column more than one past the row's end makes
    // substr throw.
    return withoutTrailingBlanks(screen.rowText(row).substr(static_cast<std::size_t>(column - 1)));
}

bool showsText(const ScreenModel& screen, std::string_view text) {
    for (int row = 1; row <= screenRows; ++row) {
        // Each row is searched alone, so a text that runs on into the next row is not found.
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

const ScreenModel* lastFrameShowing(const std::vector<ScriptedTerminal::Frame>& frames, std::string_view text) {
    // The pointer returned leads into the caller's vector and is good only while its frames stay
    // in place; nullptr means that no frame shows the text.
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (showsText(frame->screen, text)) return &frame->screen;
    }
    return nullptr;
}

std::vector<std::string> screenPicture(const ScreenModel& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screenRows; ++row) rows.push_back(rowFrom(screen, row));
    return rows;
}

std::string pictureDifference(const std::vector<std::string>& expected, const std::vector<std::string>& shown) {
    const std::size_t rows = std::max(expected.size(), shown.size());
    auto rowOf = [](const std::vector<std::string>& picture, std::size_t index) {
        return index < picture.size() ? withoutTrailingBlanks(picture[index]) : std::string();
    };
    std::vector<std::size_t> differing;
    std::string picture;
    std::string bytesApart;
    for (std::size_t index = 0; index < rows; ++index) {
        const std::string want = rowOf(expected, index);
        const std::string got = rowOf(shown, index);
        if (want == got) {
            picture += numberedRow(' ', index + 1, got);
            continue;
        }
        differing.push_back(index + 1);
        picture += numberedRow('-', index + 1, want) + numberedRow('+', index + 1, got);
        bytesApart += "  row " + std::to_string(index + 1) + " " + firstDifferentByte(want, got) + "\n";
    }
    if (differing.empty()) return "";
    std::string heading = differing.size() == 1 ? "row " : "rows ";
    for (std::size_t i = 0; i < differing.size(); ++i) {
        if (i > 0) heading += i + 1 == differing.size() ? " and " : ", ";
        heading += std::to_string(differing[i]);
    }
    heading += (differing.size() == 1 ? " differs" : " differ");
    return heading + " (- expected, + shown):\n" + picture + bytesApart;
}

}  // namespace kelpin::test
