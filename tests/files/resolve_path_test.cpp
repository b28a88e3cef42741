/*
 * Turns typed names, with slashes or backslashes and in either case, into the spelling found on
 * disk, and checks the result against a small tree. A component that matches exactly wins over one
 * that differs in case, and among several of the latter the least in byte order is taken. Only the
 * last component may be absent, and then it stays as typed; a missing directory before it throws
 * FileError. The last test goes through openForReading and openForAppending to show that they use
 * the same lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_error.h"
#include "files/path_resolver.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::readBytes;
using test::writeBytes;

// A small tree of names in every case, made fresh for each test.
class ResolvePath : public ::testing::Test {
protected:
    void SetUp() override {
        // create_directory makes one level at a time, so lists comes before lists/Mixed.
        for (const char* directory : {"lists", "lists/Mixed", "pair", "many", "exact", "blank name", "c:"}) {
            std::filesystem::create_directory(directory);
        }
        for (const char* file :
             {"lists/new.lst", "lists/Mixed/deep.lst", "pair/files.lst", "pair/Files.lst", "exact/files.lst",
              "exact/FILES.LST", "exact/Files.lst", "blank name/a b.lst", "c:/drive.lst", "lists/\xE9t\xE9.lst",
              "many/files.lst", "many/fILES.lst", "many/FiLes.lst", "many/Files.lst", "many/fILES.LST"}) {
            // The content is the file's own path, so reading a file tells which one was opened.
            writeBytes(file, file);
        }
    }
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

struct NameCase {
    const char* name;
    const char* built;
    const char* found;
};

class ResolvesName : public ResolvePath, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ResolvesName, ToTheEntryOnDisk) { EXPECT_EQ(resolvePath(GetParam().built), GetParam().found); }

// In byte order capitals come before small letters: F is 0x46 and f is 0x66. So of the entries in
// many, FiLes.lst and Files.lst come first, and L (0x4C) before l (0x6C) settles it for FiLes.lst.
// The bytes 0xC9 and 0xE9 are not paired as one letter, so that name counts as new.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolvesName,
    ::testing::Values(NameCase{"LowerCaseOnDisk", "LISTS/NEW.LST", "lists/new.lst"},
                      NameCase{"Backslashes", "LISTS\\NEW.LST", "lists/new.lst"},
                      NameCase{"MixedCaseDirectory", "LISTS\\MIXED\\DEEP.LST", "lists/Mixed/deep.lst"},
                      NameCase{"DoubledSeparators", "LISTS\\\\/NEW.LST", "lists/new.lst"},
                      NameCase{"TrailingSeparator", "LISTS\\", "lists"},
                      NameCase{"AmbiguousPairTakesTheLeastInByteOrder", "PAIR/FILES.LST", "pair/Files.lst"},
                      NameCase{"LeastOfManyInByteOrder", "MANY/FILES.LST", "many/FiLes.lst"},
                      NameCase{"ExactMatchWins", "EXACT/FILES.LST", "exact/FILES.LST"},
                      NameCase{"ExactMatchWinsInLowerCase", "exact/files.lst", "exact/files.lst"},
                      NameCase{"NewFinalComponentKeptAsBuilt", "LISTS/NEW.TAG", "lists/NEW.TAG"},
                      NameCase{"DotsKept", ".\\LISTS\\..\\LISTS\\NEW.LST", "./lists/../lists/new.lst"},
                      NameCase{"BlanksArePartOfNames", "BLANK NAME\\A B.LST", "blank name/a b.lst"},
                      NameCase{"DriveLetterIsAName", "C:\\DRIVE.LST", "c:/drive.lst"},
                      NameCase{"Latin1BytesDoNotFold", "LISTS/\xC9T\xC9.LST", "lists/\xC9T\xC9.LST"},
                      NameCase{"BareName", "NEW.TAG", "NEW.TAG"}),
    test::caseName);

TEST_F(ResolvePath, ALeadingSeparatorMakesTheNameAbsolute) {
    std::string built = dir_.path() + "\\LISTS\\NEW.LST";
    // Leaves no slash, so the leading separator is a backslash.
    for (char& c : built) c = c == '/' ? '\\' : c;
    EXPECT_EQ(resolvePath(built), dir_.path() + "/lists/new.lst");
    EXPECT_EQ(resolvePath("/"), "/");
}

TEST_F(ResolvePath, AMissingDirectoryOnTheWayThrows) {
    EXPECT_THROW(resolvePath("NOSUCH/NEW.LST"), FileError);
    EXPECT_THROW(resolvePath("LISTS/NOSUCH/NEW.LST"), FileError);
    // Here new.lst exists but is a file, not a directory.
    EXPECT_THROW(resolvePath("LISTS/NEW.LST/X"), FileError);
}

TEST_F(ResolvePath, OpeningUsesTheResolvedNames) {
    TextFile list = openForReading("LISTS\\MIXED\\DEEP.LST");
    EXPECT_EQ(list.readLine().text, "lists/Mixed/deep.lst");
    list.close();

    TextFile tag = openForAppending("LISTS\\MIXED\\DEEP.TAG");
    tag.writeLine("tagged");
    tag.close();
    EXPECT_EQ(readBytes("lists/Mixed/DEEP.TAG"), "tagged\r\n");
}

}  // namespace
}  // namespace kelpin
