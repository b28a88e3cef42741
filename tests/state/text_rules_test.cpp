/*
 * Checks the text rules for a tag file's name, centred lines, the header line, the name shown on
 * screen and upper-casing, each against an exact expected string. The first two are parameterised:
 * a table row supplies the input and the expected value, and its PrintTo labels the case. The
 * shown-name test changes HOME for the whole process, so it saves the variable first and puts it
 * back after its loop.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {
namespace {

struct TagNameCase {
    std::string listName;
    std::string tagName;
};

void PrintTo(const TagNameCase& c, std::ostream* out) { *out << '"' << c.listName << '"'; }

class TagNameRule : public ::testing::TestWithParam<TagNameCase> {};

TEST_P(TagNameRule, CutsTheListNameByCountAndAddsTag) {
    EXPECT_EQ(tagNameFor(GetParam().listName), GetParam().tagName);
}

// From four characters up the last four go, whatever they are: "FILES.LS" leaves "FILE", and
// "LIST" leaves nothing before ".TAG". The cut counts folders and blanks too, so "C:\BBS\AB"
// becomes "C:\BB.TAG". Shorter names have rows of their own, as "AB" stays whole while "ABC" keeps
// only its "A".
INSTANTIATE_TEST_SUITE_P(
    Names, TagNameRule,
    ::testing::Values(TagNameCase{"FILES.LST", "FILES.TAG"},
                      TagNameCase{"C:\\BBS\\ALLFILES.TXT", "C:\\BBS\\ALLFILES.TAG"}, TagNameCase{"FILES", "F.TAG"},
                      TagNameCase{"FILELIST", "FILE.TAG"}, TagNameCase{"FILES.LS", "FILE.TAG"},
                      TagNameCase{"FILES.A", "FIL.TAG"}, TagNameCase{"LIST", ".TAG"}, TagNameCase{"ABC", "A.TAG"},
                      TagNameCase{"AB", "AB.TAG"}, TagNameCase{"A", "A.TAG"}, TagNameCase{"FILES.TAG", "FILES.TAG"},
                      TagNameCase{" FILES.LST ", " FILES..TAG"}, TagNameCase{"C:\\BBS\\AB", "C:\\BB.TAG"}));

struct CentringCase {
    std::size_t length;
    std::size_t indent;
};

void PrintTo(const CentringCase& c, std::ostream* out) { *out << c.length << " characters"; }

class Centring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(Centring, IndentIsHalfTheGapRoundedToEven) {
    const std::string text(GetParam().length, 'x');
    EXPECT_EQ(centred(text), std::string(GetParam().indent, ' ') + text);
}

// The gap is 80 less the length. Lengths 79 and 81 lie half a column either side of zero and round
// to 0, while 85 gives -2.5, which rounds to -2 and is expected as an indent of 2.
INSTANTIATE_TEST_SUITE_P(Lengths, Centring,
                         ::testing::Values(CentringCase{56, 12},  // C:\BBS\FILES.TAG target line
                                           CentringCase{49, 16},  // FILES.TAG: 15.5 goes up
                                           CentringCase{51, 14},  // UPLOADS.TAG: 14.5 goes down
                                           CentringCase{79, 0}, CentringCase{80, 0}, CentringCase{81, 0},
                                           CentringCase{85, 2}, CentringCase{0, 40}));

TEST(HeaderLine, IsTheSevenPiecesInOrder) {
    const std::string header = headerLineFor("C:\\BBS\\FILES.LST", "03-07-1993", "21:05:09");
    EXPECT_EQ(header, "<<<  Files Tagged From C:\\BBS\\FILES.LST On 03-07-1993 At 21:05:09  >>>");
    // The fixed pieces, date and time take 54 characters; the list name adds its 16.
    EXPECT_EQ(header.size(), 54u + 16u);
}

// The home folder the password database names for this user.
std::string passwordHome() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The screens name the tag file in use: beside the list the name built from
// the list's, in the user's data folder its path, the home folder as ~.
TEST(ShownTagName, IsTheBuiltNameBesideAndThePathWithTildeElsewhere) {
    const char* const previous = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer getenv returned; after this, previous only
    // tells whether HOME was set.
    const std::string previousHome = previous != nullptr ? previous : "";
    const struct {
        const char* home;  // nullptr: unset
        std::string path;  // in the user's data folder, else beside
        std::string shown;
    } cases[] = {
        {"/home/u", "", "FILES.TAG"},
        {"/home/u", "/home/u/.local/share/kelpin/tags/RO/FILES.TAG", "~/.local/share/kelpin/tags/RO/FILES.TAG"},
        {"/home/u/", "/home/u/.local/share/kelpin/tags/RO/FILES.TAG", "~/.local/share/kelpin/tags/RO/FILES.TAG"},
        // A folder whose name only begins with the home folder's is not in it.
        {"/home/u", "/home/user/data/kelpin/tags/RO/FILES.TAG", "/home/user/data/kelpin/tags/RO/FILES.TAG"},
        {"/", "/data/kelpin/tags/RO/FILES.TAG", "/data/kelpin/tags/RO/FILES.TAG"},
        {"relative", "relative/kelpin/tags/RO/FILES.TAG", "relative/kelpin/tags/RO/FILES.TAG"},
        // Without HOME the password database names the home folder.
        {nullptr, passwordHome() + "/.local/share/kelpin/tags/RO/FILES.TAG", "~/.local/share/kelpin/tags/RO/FILES.TAG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.home != nullptr) {
            ::setenv("HOME", c.home, 1);
        } else {
            ::unsetenv("HOME");
        }
        // A new state for each case, so a row with an empty path keeps the default tagPlace and
        // not the one of an earlier row.
        AppState state;
        state.tagName = "FILES.TAG";
        if (!c.path.empty()) state.tagPlace = AppendPlace{c.path, "/data", {"kelpin", "tags", "RO"}, "FILES.TAG"};
        EXPECT_EQ(shownTagName(state), c.shown);
    }
    if (previous != nullptr) {
        ::setenv("HOME", previousHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

TEST(Upper, ChangesOnlyAsciiLetters) {
    // The literal holds 14 characters, so the count of 15 takes in its closing NUL, which must
    // come through too. The brace is the character right after z, and would change if the range
    // were one too wide.
    EXPECT_EQ(upper(std::string("abz AZ 09 \x84\xe9~{", 15)), std::string("ABZ AZ 09 \x84\xe9~{", 15));
}

}  // namespace
}  // namespace kelpin
