// Names with letters beyond ASCII: typed, they are code page 437 bytes (or
// another code page's, where one is in use); on disk they are mostly UTF-8.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <ostream>
#include <string>

#include "files/path_resolver.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/code_page_in_use.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;

// built is the typed path and found the expected one, both relative to the fixture's directory;
// locale is handed to setlocale.
struct NameCase {
    const char* name;
    const char* locale;
    const char* built;  // code page 437
    const char* found;  // as on disk
};

// Builds the tree first and then switches the character locale, which decides how a new name is
// spelled. The locale is process-wide, so TearDown puts the old one back for the tests that
// follow.
class ResolvesNameBeyondAscii : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        for (const char* directory : {"one", "upper", "glyphs", "raw", "rawcase", "latin1", "\xC3\x84rger", "signs"}) {
            std::filesystem::create_directory(dir_.path() + "/" + directory);
        }
        // The entry with ß is split into two literals because a hex escape takes in the hex digits
        // after it, and the e of e.lst is one.
        for (const char* file : {
                 "one/caf\xC3\xA9.lst",
                 "upper/CAF\xC3\x89.LST",
                 // The same glyphs beat a match without case, whatever the byte order.
                 "glyphs/CAF\xC3\x89.LST",
                 "glyphs/CAF\xC3\xA9.LST",
                 "glyphs/caf\xC3\xA9.lst",
                 // The same bytes beat the same glyphs.
                 "raw/CAF\x82.LST",
                 "raw/CAF\xC3\xA9.LST",
                 "rawcase/caf\x90.lst",
                 "latin1/caf\xE9.lst",
                 "\xC3\x84rger/\xC3\xB6.lst",
                 "signs/\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.lst",
                 "signs/stra\xC3\x9F"
                 "e.lst",
                 "signs/\xCF\x83.lst",
             }) {
            dir_.writeFile(file, file);
        }
        // Copied into a string, since the next setlocale may overwrite what the returned pointer
        // shows.
        previousLocale_ = std::setlocale(LC_CTYPE, nullptr);
        // A skip here leaves out the test body, but TearDown still runs, so previousLocale_ must
        // be set by now.
        if (std::setlocale(LC_CTYPE, GetParam().locale) == nullptr) GTEST_SKIP() << "no " << GetParam().locale;
    }
    void TearDown() override { std::setlocale(LC_CTYPE, previousLocale_.c_str()); }

    test::TemporaryDirectory dir_;
    std::string previousLocale_;
};

TEST_P(ResolvesNameBeyondAscii, ToTheEntryOnDiskOrTheNameToMake) {
    EXPECT_EQ(resolvePath(dir_.path() + "\\" + GetParam().built), dir_.path() + "/" + GetParam().found);
}

// An entry with the same bytes wins, then one with the same glyphs, then one that differs in case.
// In the GLYPHS case 0x82 is é, in UTF-8 C3 A9; CAFÉ.LST, with C3 89, sorts before it, yet
// CAFé.LST is taken. With no match the name is new: in a UTF-8 locale it is converted, so 0x01
// becomes E2 98 BA, and in the C locale it keeps its bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolvesNameBeyondAscii,
    ::testing::Values(
        NameCase{"Utf8EntryWithoutCase", "C.UTF-8", "ONE\\CAF\x82.LST", "one/caf\xC3\xA9.lst"},
        NameCase{"Utf8EntryInAnyLocale", "C", "ONE\\CAF\x82.LST", "one/caf\xC3\xA9.lst"},
        NameCase{"LettersBeyondAsciiFold", "C.UTF-8", "UPPER\\CAF\x82.LST", "upper/CAF\xC3\x89.LST"},
        NameCase{"SameGlyphsFirst", "C.UTF-8", "GLYPHS\\CAF\x82.LST", "glyphs/CAF\xC3\xA9.LST"},
        NameCase{"SameBytesFirst", "C.UTF-8", "RAW\\CAF\x82.LST", "raw/CAF\x82.LST"},
        NameCase{"Cp437EntryFolds", "C.UTF-8", "RAWCASE\\CAF\x82.LST", "rawcase/caf\x90.lst"},
        NameCase{"DirectoryComponent", "C.UTF-8", "\x8ERGER\\\x94.LST", "\xC3\x84rger/\xC3\xB6.lst"},
        NameCase{"BoxDrawing", "C.UTF-8", "SIGNS\\\xC9\xCD\xBB.LST", "signs/\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.lst"},
        NameCase{"SharpS", "C.UTF-8",
                 "SIGNS\\STRA\xE1"
                 "E.LST",
                 "signs/stra\xC3\x9F"
                 "e.lst"},
        NameCase{"GreekCapitalFolds", "C.UTF-8", "SIGNS\\\xE4.LST", "signs/\xCF\x83.lst"},
        // Latin-1 é (0xE9) is Θ in code page 437: no match, so a new name.
        NameCase{"Latin1EntryIsNoMatch", "C.UTF-8", "LATIN1\\CAF\x82.LST", "latin1/CAF\xC3\xA9.LST"},
        NameCase{"NewNameInUtf8", "C.UTF-8", "ONE\\CAF\x82.TAG", "one/CAF\xC3\xA9.TAG"},
        NameCase{"NewNameAsBuiltOutsideUtf8", "C", "ONE\\CAF\x82.TAG", "one/CAF\x82.TAG"},
        NameCase{"NewNameOfControlBytePictures", "C.UTF-8", "ONE\\\x01\x7F.TAG", "one/\xE2\x98\xBA\xE2\x8C\x82.TAG"},
        NameCase{"NewAsciiNameUnchanged", "C.UTF-8", "ONE\\CAFE.TAG", "one/CAFE.TAG"}),
    test::caseName);

// The tag file of a UTF-8 list: made in UTF-8, and found again by the next run.
TEST(ResolvePathBeyondAscii, ATagFileMadeInUtf8IsAppendedToAgain) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    test::TemporaryDirectory dir;
    for (const char* line : {"first", "second"}) {
        // The first round finds no entry and makes the name in UTF-8; the second must match that
        // entry by its glyphs, or there would be two files.
        TextFile tag = openForAppending(dir.path() + "/CAF\x82.TAG");
        tag.writeLine(line);
        tag.close();
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(dir.readFile("CAF\xC3\xA9.TAG"), "first\r\nsecond\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/CAF\x82.TAG"));
}

// Typed with another code page in use, a name holds that page's bytes: 866's
// 0xA4 is д, found as the UTF-8 entry and made in UTF-8; its capital Д
// (0x84) finds that entry too.
TEST(ResolvePathBeyondAscii, TheCodePageInUseSpellsTheName) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const test::CodePageInUse cp866(866);
    test::TemporaryDirectory dir;
    dir.writeFile("\xD0\xB4.lst", "");
    EXPECT_EQ(resolvePath(dir.path() + "\\\xA4.LST"), dir.path() + "/\xD0\xB4.lst");
    EXPECT_EQ(resolvePath(dir.path() + "\\\xA4.TAG"), dir.path() + "/\xD0\xB4.TAG");
    EXPECT_EQ(resolvePath(dir.path() + "\\\x84.LST"), dir.path() + "/\xD0\xB4.lst");
    std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
}  // namespace kelpin
