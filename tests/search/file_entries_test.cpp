/*
 * Checks how a list's lines are grouped into entries: from a description line back to its file
 * line, from a file line on through its descriptions, and whether a name without an extension
 * counts as a file. Each case writes a small list to a temporary directory, opens it, and passes
 * in a line cut from the same string in memory, so offsets in the string and in the file agree.
 * After the calls the file's position must still be 1, so a caller's own reading is not disturbed.
 */
#include "search/file_entries.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/held_line.h"
#include "files/text_file.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

// Each line begins with blanks, which makes it part of the entry above it.
std::string description(std::size_t lines) {
    std::string text;
    for (std::size_t n = 0; n < lines; ++n) text += "   | more\r\n";
    return text;
}

// The line of the list that starts at `start` (0-based), as the search holds it.
HeldLine lineAt(const std::string& list, std::size_t start) {
    // Stopping at either a CR or an LF serves both kinds of line end. A last line without one runs
    // to the end of the list.
    const std::size_t end = list.find_first_of("\r\n", start);
    return heldLineOf(
        std::string_view(list).substr(start, end == std::string::npos ? list.size() - start : end - start),
        static_cast<std::int64_t>(start));
}

TEST(FileEntries, ADescriptionLineFindsItsFileLineWithinTheBounds) {
    // The hit itself counts towards the longest description: `longestDescription - 1` lines before
    // it still reach the file line, and one more does not. The overlong file line passes the reach
    // by the four characters of its extension.
    const struct {
        const char* name;
        std::string before;  // the lines up to the description line
        std::optional<std::string> fileLine;
    } cases[] = {
        {"right after it", "A.ZIP  x\r\n", "A.ZIP  x"},
        {"over other description lines, LF ends", "A.ZIP  x\n\t tab\n   | two\n", "A.ZIP  x"},
        {"the longest description", "B.ARC  y\r\n" + description(longestDescription - 1), "B.ARC  y"},
        {"one line too many", "B.ARC  y\r\n" + description(longestDescription), std::nullopt},
        {"an empty line ends the entry", "A.ZIP  x\r\n\r\n", std::nullopt},
        {"a heading names no file", "Games\r\n   | one\r\n", std::nullopt},
        {"the list's first line", "", std::nullopt},
        {"only descriptions from the start", "   | one\r\n", std::nullopt},
        {"a file line longer than the reach", std::string(entryReach, 'L') + ".ZIP\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file line after the hit is there to be ignored: a search in the wrong direction
        // would return NEXT.ZIP.
        const std::string list = c.before + "   | the hit\r\nNEXT.ZIP\r\n";
        test::TemporaryDirectory dir;
        dir.writeFile("L.LST", list);
        TextFile file = openForReading(dir.path() + "/L.LST");
        const std::optional<HeldLine> found = entryFileLine(file, lineAt(list, c.before.size()));
        // An ASSERT, since the expected text is dereferenced below whenever something was found.
        ASSERT_EQ(found.has_value(), c.fileLine.has_value());
        if (found) {
            EXPECT_EQ(found->text, *c.fileLine);
            // In each case that expects a file line, that line is the list's first, so it starts
            // at offset 0.
            EXPECT_EQ(found->start, 0);
        }
        EXPECT_EQ(file.position(), 1);
    }
}

// A blank here is a space or a tab. An empty line and a final Ctrl-Z end the entry too, and
// neither is among the lines returned.
TEST(FileEntries, AnEntryRunsToItsFirstLineThatBeginsWithNoBlank) {
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> lines;
    } cases[] = {
        {"up to the next file line", "A.ZIP  x\r\n  one\r\n\ttwo\r\nB.ZIP\r\n  b\r\n", {"A.ZIP  x", "  one", "\ttwo"}},
        {"up to an empty line", "A.ZIP  x\n  one\n\n  lost\n", {"A.ZIP  x", "  one"}},
        {"to the list's end without a line end", "A.ZIP  x\r\n  one\r\n  two", {"A.ZIP  x", "  one", "  two"}},
        {"to a final Ctrl-Z", "A.ZIP  x\r\n  one\r\n\x1A", {"A.ZIP  x", "  one"}},
        {"a file line alone at the end", "A.ZIP  x", {"A.ZIP  x"}},
        {"at most the longest description", "A.ZIP  x\r\n" + description(longestDescription + 5),
         [] {
             std::vector<std::string> lines{"A.ZIP  x"};
             // One file line plus the longest description: resizing keeps the first element and
             // fills the rest. The list holds five description lines more, which must be left out.
             lines.resize(longestDescription + 1, "   | more");
             return lines;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory dir;
        dir.writeFile("L.LST", c.list);
        TextFile file = openForReading(dir.path() + "/L.LST");
        std::vector<std::string> texts;
        for (const HeldLine& line : entryLines(file, lineAt(c.list, 0))) {
            // The start must be the line's true offset in the file. In the first case "A.ZIP  x"
            // and its CR LF take 10 bytes, so "  one" starts at 10 and the tabbed line at 17.
            EXPECT_EQ(c.list.substr(static_cast<std::size_t>(line.start), line.text.size()), line.text);
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(file.position(), 1);
    }
}

// A bare name of up to eight characters needs support from what follows: a size with a date, or a
// description in the column of an earlier file line. "GAMES.ZIP" and four blanks put the text at
// offset 13, as do "JOKES" and eight; with four blanks "JOKES" has its text at 9 and fails.
TEST(FileEntries, ABareDosNameNamesAFileWhereWhatFollowsLinesUp) {
    const struct {
        const char* name;
        std::string before;  // the list's lines before the line asked about
        std::string line;
        bool namesAFile;
    } cases[] = {
        {"a size and a date", "", "JOKES            9984  05-20-93  Assorted jokes", true},
        {"a four-digit year", "", "README 12 01-02-1994", true},
        {"the description in the other file lines' column", "GAMES.ZIP    Games\r\n", "JOKES        A collection",
         true},
        {"over description lines", "GAMES.ZIP    Games\r\n  | more\r\n", "JOKES        A collection", true},
        {"eight characters", "", "A_B-C$~1 9984 05-20-93", true},
        {"a word of nine letters", "", "NINELETTS 9984 05-20-93 x", false},
        {"text not lining up", "GAMES.ZIP    Games\r\n", "JOKES    A collection", false},
        {"no file line to line up with", "", "JOKES        A collection", false},
        {"a plain sentence", "GAMES.ZIP  Games\r\n", "Welcome to the games area", false},
        {"a size without a date", "", "JOKES 9984 Assorted jokes", false},
        {"a name alone", "GAMES.ZIP    Games\r\n", "JOKES", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The description line below the one asked about lets the same list also test the way back
        // from it.
        const std::string list = c.before + c.line + "\r\n  | its description\r\n";
        test::TemporaryDirectory dir;
        dir.writeFile("L.LST", list);
        TextFile file = openForReading(dir.path() + "/L.LST");
        const HeldLine line = lineAt(list, c.before.size());
        EXPECT_EQ(namesAFile(file, line), c.namesAFile);
        // The search text includes "its", so it cannot stop at the "  | more" line that one case
        // has earlier.
        const std::optional<HeldLine> owner = entryFileLine(file, lineAt(list, list.find("  | its")));
        // Both functions must agree on the line. Where it names no file, the description has no
        // owner at all, even with GAMES.ZIP further up: the way back ends at the first line that
        // does not begin with a blank.
        EXPECT_EQ(owner.has_value(), c.namesAFile);
        if (owner) {
            EXPECT_EQ(owner->text, c.line);
        }
        EXPECT_EQ(file.position(), 1);
    }
}

}  // namespace
}  // namespace kelpin
