/*
 * Feeds argument lists to readCommandLine and compares the action, list name, folder, code page,
 * flags and complaint that come back. Most of the checks are tables: a loop builds the arguments
 * of one row, reads them and compares the result with the row's expectations. Locale and
 * environment belong to the whole process, so small scope objects change them before the reading
 * and undo the change afterwards. Tests that turn UTF-8 names into code page bytes first need a
 * UTF-8 locale and are skipped where the system has none.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace kelpin {
namespace {

using Action = CommandLine::Action;

// The locale the program sets from the environment, for the test's length.
class Utf8Locale {
public:
    // A setlocale that fails returns null and leaves the locale as it was, so available_ becomes
    // false and the destructor then merely sets the same locale again. The old name is read in the
    // initializer, before the body changes the locale.
    Utf8Locale() : previous_(std::setlocale(LC_CTYPE, nullptr)) { available_ = std::setlocale(LC_CTYPE, "C.UTF-8"); }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    bool available() const { return available_; }

private:
    // A copy of the name, because the text setlocale returns may be overwritten by the next
    // setlocale call, which the constructor makes at once.
    std::string previous_;
    bool available_ = false;
};

// Takes the strings by value because readCommandLine wants pointers to writable characters, as
// main gets them. No program name goes in front: the first element is already the first real
// argument. The strings end with this call, while the tests look at the result after it.
CommandLine read(std::vector<std::string> arguments) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    return readCommandLine(pointers);
}

// Name and code page may come in either order, so a name can only be converted once the code page
// is settled. The UTF-8 bytes D0 B4 before "--code-page 866" give the byte A4, but with the
// default 437 the same name is a misuse, as that page lacks the letter.
TEST(CommandLine, EachArgumentAsksForItsAction) {
    const Utf8Locale locale;
    if (!locale.available()) GTEST_SKIP() << "no C.UTF-8 locale";
    // Exactly as long as the prompt allows, so this name is accepted and the row with one more
    // letter is refused: the two rows hold the limit from both sides.
    const std::string longest(Console::maxTypedLength, 'a');
    // The last two members have defaults, so a row names a folder or a code page only where it
    // differs from no folder and page 437.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> listName;
        std::string complaint;
        std::string destination = "";
        int codePage = 437;
    } cases[] = {
        {{}, Action::Run, std::nullopt, ""},
        {{"--help"}, Action::Help, std::nullopt, ""},
        {{"--version"}, Action::Version, std::nullopt, ""},
        {{"files.lst"}, Action::Run, "files.lst", ""},
        {{"C:\\BBS\\Files.Lst"}, Action::Run, "C:\\BBS\\Files.Lst", ""},
        {{"lists/my list.lst"}, Action::Run, "lists/my list.lst", ""},
        // UTF-8 characters become the code page 437 bytes typing them gives.
        {{"caf\xC3\xA9.lst"}, Action::Run, "caf\x82.lst", ""},
        {{"\xE2\x95\x94\xCE\xA3.lst"}, Action::Run, "\xC9\xE4.lst", ""},
        {{longest}, Action::Run, longest, ""},
        {{"--HELP"}, Action::Misuse, std::nullopt, "unknown option --HELP"},
        {{"-h"}, Action::Misuse, std::nullopt, "unknown option -h"},
        {{"-"}, Action::Misuse, std::nullopt, "unknown option -"},
        {{"--help", "files.lst"}, Action::Misuse, std::nullopt, "--help takes no other argument"},
        {{"files.lst", "--version"}, Action::Misuse, std::nullopt, "--version takes no other argument"},
        {{"a.lst", "b.lst"}, Action::Misuse, std::nullopt, "more than one file list"},
        // The code page, before or after the name, decides the bytes typing
        // the name gives.
        {{"--code-page", "850", "files.lst"}, Action::Run, "files.lst", "", "", 850},
        {{"--code-page=866", "\xD0\xB4.lst"}, Action::Run, "\xA4.lst", "", "", 866},
        {{"\xD0\xB4.lst", "--code-page", "866"}, Action::Run, "\xA4.lst", "", "", 866},
        {{"--code-page", "866"}, Action::Run, std::nullopt, "", "", 866},
        {{"--code-page", "850", "--code-page", "866"}, Action::Run, std::nullopt, "", "", 866},
        {{"--code-page", "866", "caf\xC3\xA9.lst"},
         Action::Misuse,
         std::nullopt,
         "holds a character that cannot be typed"},
        {{"\xD0\xB4.lst"}, Action::Misuse, std::nullopt, "holds a character that cannot be typed"},
        {{"--code-page", "1252"},
         Action::Misuse,
         std::nullopt,
         "--code-page 1252 names no code page kelpin knows; it knows 437, "},
        {{"--code-page", "85O"}, Action::Misuse, std::nullopt, "--code-page 85O names no code page"},
        {{"--code-page="}, Action::Misuse, std::nullopt, "--code-page  names no code page"},
        {{"--code-page", "-850"}, Action::Misuse, std::nullopt, "--code-page -850 names no code page"},
        {{"--code-page"}, Action::Misuse, std::nullopt, "--code-page needs a code page's number"},
        {{"--code-pages=850"}, Action::Misuse, std::nullopt, "unknown option --code-pages=850"},
        {{""}, Action::Misuse, std::nullopt, "the file list's name is empty"},
        {{"\xE6\x97\xA5.lst"}, Action::Misuse, std::nullopt, "holds a character that cannot be typed"},
        {{"caf\xE9.lst"}, Action::Misuse, std::nullopt, "holds a character that cannot be typed"},
        {{"tab\there"}, Action::Misuse, std::nullopt, "holds a character that cannot be typed"},
        {{longest + "a"}, Action::Misuse, std::nullopt, "longer than the prompt takes"},
        // After a command every argument is its operand, options' names too.
        {{"--tags", "caf\xC3\xA9.lst"}, Action::Tags, "caf\x82.lst", ""},
        {{"--tags", "--help"}, Action::Tags, "--help", ""},
        {{"--copy", "out dir", "files.lst"}, Action::Copy, "files.lst", "", "out dir"},
        // The folder is this system's path, as given; only the list is typed.
        {{"--copy", "\xE6\x97\xA5", "files.lst"}, Action::Copy, "files.lst", "", "\xE6\x97\xA5"},
        {{"--tags"}, Action::Misuse, std::nullopt, "--tags takes one file list's name"},
        {{"--tags", "a.lst", "b.lst"}, Action::Misuse, std::nullopt, "--tags takes one file list's name"},
        {{"--tags", ""}, Action::Misuse, std::nullopt, "the file list's name is empty"},
        {{"--copy", "out"}, Action::Misuse, std::nullopt, "--copy takes a folder and a file list's name"},
        {{"--copy", "", "files.lst"}, Action::Misuse, std::nullopt, "the folder to copy to is empty"},
        {{"--copy", "out", "\xE6\x97\xA5.lst"}, Action::Misuse, std::nullopt, "cannot be typed"},
        {{"files.lst", "--tags"}, Action::Misuse, std::nullopt, "--tags takes the file list's name after it"},
        // A code page comes before a command, and its operands are read in it.
        {{"--code-page", "866", "--tags", "\xD0\xB4.lst"}, Action::Tags, "\xA4.lst", "", "", 866},
        {{"--code-page=866", "--copy", "\xD0\xB4", "\xD0\xB4.lst"}, Action::Copy, "\xA4.lst", "", "\xD0\xB4", 866},
        {{"--tags", "--code-page", "866"}, Action::Misuse, std::nullopt, "--tags takes one file list's name"},
        {{"--tags", "\xD0\xB4.lst", "--code-page", "866"},
         Action::Misuse,
         std::nullopt,
         "--tags takes one file list's name"},
    };
    for (const auto& c : cases) {
        // A row without arguments has no front() to read, hence the stand-alone label. The cut at
        // 40 characters keeps the longest names from flooding the failure message.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 40));
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.action, c.action);
        // A misuse leaves no list name, even if a good one was read before the mistake:
        // "files.lst" followed by "--version" expects nullopt. The folder likewise stays empty
        // when "--copy out" is followed by a name that cannot be typed.
        EXPECT_EQ(commandLine.listName, c.listName);
        EXPECT_EQ(commandLine.destination, c.destination);
        // The page counts only for actions that read a list. Misuse rows keep the default 437 in
        // the table even where they pass 866, so comparing it there would mean nothing.
        if (c.action == Action::Run || c.action == Action::Tags || c.action == Action::Copy) {
            EXPECT_EQ(commandLine.codePage.number(), c.codePage);
        }
        // Every text contains the empty string, so a search would accept any complaint here; a row
        // that expects none needs the exact comparison.
        if (c.complaint.empty()) {
            EXPECT_EQ(commandLine.complaint, "");
        } else {
            EXPECT_NE(commandLine.complaint.find(c.complaint), std::string::npos) << commandLine.complaint;
        }
    }
}

TEST(CommandLine, FoldIsAnOptionOfTheRun) {
    const Utf8Locale locale;
    if (!locale.available()) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_FALSE(read({"files.lst"}).fold);
    const CommandLine before = read({"--fold", "files.lst"});
    EXPECT_EQ(before.action, Action::Run);
    EXPECT_TRUE(before.fold);
    EXPECT_EQ(before.listName, "files.lst");
    const CommandLine after = read({"\xD0\xB4.lst", "--fold", "--code-page", "866"});
    EXPECT_TRUE(after.fold);
    EXPECT_EQ(after.listName, "\xA4.lst");
    // Beside --help even a valid option is one argument too many, while after --tags the same word
    // is taken as the list's name.
    EXPECT_EQ(read({"--fold", "--help"}).action, Action::Misuse);
    EXPECT_EQ(read({"--tags", "--fold"}).listName, "--fold");
}

// An environment variable set for the test's length.
class Variable {
public:
    // The 1 makes setenv replace a value that is already there. The environment gets its own copy
    // of both texts, but name_ keeps only the pointer, so the name must live until the destructor,
    // as a string literal does.
    Variable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~Variable() { ::unsetenv(name_); }

private:
    const char* name_;
};

// An empty variable counts as none and gives 437. A wrong value is a misuse only when it is
// needed: "12" fails both alone and before --copy, while "cp866" passes unnoticed beside
// "--code-page 866".
TEST(CommandLine, TheCodePageVariableServesWhereNoOptionIsGiven) {
    const Utf8Locale locale;
    if (!locale.available()) GTEST_SKIP() << "no C.UTF-8 locale";
    const struct {
        const char* value;
        std::vector<std::string> arguments;
        Action action;
        int codePage;
        std::string complaint;
    } cases[] = {
        {"866", {"\xD0\xB4.lst"}, Action::Run, 866, ""},
        {"866", {"--code-page", "850"}, Action::Run, 850, ""},
        {"", {}, Action::Run, 437, ""},
        {"12", {}, Action::Misuse, 0, "KELPIN_CODE_PAGE=12 names no code page kelpin knows; it knows 437, "},
        // The option wins, so a wrong variable does not stand in its way.
        {"cp866", {"--code-page", "866"}, Action::Run, 866, ""},
        {"866", {"--tags", "\xD0\xB4.lst"}, Action::Tags, 866, ""},
        {"12", {"--copy", "out", "a.lst"}, Action::Misuse, 0, "KELPIN_CODE_PAGE=12 names no code page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("KELPIN_CODE_PAGE=") + c.value);
        // Made inside the loop, so each row's value is removed before the next row sets its own.
        const Variable variable("KELPIN_CODE_PAGE", c.value);
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.action, c.action);
        // The 0 in the misuse rows only fills the column and is not compared.
        if (c.action != Action::Misuse) {
            EXPECT_EQ(commandLine.codePage.number(), c.codePage);
        }
        EXPECT_NE(commandLine.complaint.find(c.complaint), std::string::npos) << commandLine.complaint;
    }
}

// Only the exact value "1" switches entries on; "0", "yes" and an empty value leave them off. The
// option works before or after the list's name. The names are plain ASCII, so no UTF-8 locale is
// asked for.
TEST(CommandLine, EntriesComeFromEitherOptionOrTheVariableSetTo1) {
    const struct {
        const char* value;
        std::vector<std::string> arguments;
        bool entries;
    } cases[] = {
        {"", {}, false},
        {"", {"-e"}, true},
        {"", {"--entries", "files.lst"}, true},
        {"", {"files.lst", "-e"}, true},
        {"1", {"files.lst"}, true},
        {"0", {}, false},
        {"yes", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("KELPIN_ENTRIES=") + c.value);
        const Variable variable("KELPIN_ENTRIES", c.value);
        const CommandLine commandLine = read(c.arguments);
        EXPECT_EQ(commandLine.action, Action::Run);
        EXPECT_EQ(commandLine.entries, c.entries);
    }
}

}  // namespace
}  // namespace kelpin
