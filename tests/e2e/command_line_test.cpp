// The command line of the real binary: the answers that need no terminal, a
// list named at the start, and names beyond ASCII typed as a UTF-8 terminal
// sends them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "journey.h"
#include "piped_run.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {
namespace {

using Answer = PipedRun;

Answer runWithoutTerminal(const std::vector<std::string>& arguments, bool closedOutput = false) {
    PipedLaunch launch(KELPIN_BINARY, arguments);
    launch.closedOutput = closedOutput;
    return runPiped(launch);
}

const std::string usageLine = "Usage: kelpin [OPTIONS] [FILE-LIST ";

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndAMisuseOnStandardError) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string outStart;
        std::string errStart;
    } cases[] = {
        {{"--help"}, 0, usageLine, ""},
        {{"--version"}, 0, "kelpin " KELPIN_VERSION "\n", ""},
        {{"--verbose"}, 2, "", "kelpin: unknown option --verbose\n" + usageLine},
        {{"a.lst", "b.lst"}, 2, "", "kelpin: more than one file list\n" + usageLine},
        {{"--tags"}, 2, "", "kelpin: --tags takes one file list's name\n" + usageLine},
        {{"--copy", "files.lst"}, 2, "", "kelpin: --copy takes a folder and a file list's name\n" + usageLine},
        {{"--code-page", "1252", "a.lst"},
         2,
         "",
         "kelpin: --code-page 1252 names no code page kelpin knows; it knows 437, 737, 775, 850, 851, 852, 855, 856, "
         "857, 858, 860, 861, 862, 863, 865, 866, 869, 1125\n" +
             usageLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + std::to_string(c.arguments.size()));
        const Answer answer = runWithoutTerminal(c.arguments);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.out.substr(0, c.outStart.size()), c.outStart) << answer.out;
        EXPECT_EQ(answer.err.substr(0, c.errStart.size()), c.errStart) << answer.err;
        // Only the one stream, and the usage whole: it mentions both options.
        const std::string& said = c.status == 0 ? answer.out : answer.err;
        EXPECT_EQ((c.status == 0 ? answer.err : answer.out), "");
        if (c.arguments.front() != "--version") {
            EXPECT_NE(said.find("--help"), std::string::npos) << said;
            EXPECT_NE(said.find("--version"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, c.outStart);
        }
    }
}

// The help carries a key guide and the tag file's places; it still has to
// fit one 80x24 terminal to be read without scrolling.
TEST(CommandLine, TheHelpFitsOneScreen) {
    const Answer answer = runWithoutTerminal({"--help"});
    ASSERT_EQ(answer.status, 0);
    ASSERT_FALSE(answer.out.empty());
    // The loop below relies on this: without a final line end, find would return npos, end + 1
    // would wrap to 0 and the loop would start over without end.
    ASSERT_EQ(answer.out.back(), '\n');
    std::size_t lines = 0;
    for (std::size_t start = 0; start < answer.out.size(); ++lines) {
        const std::size_t end = answer.out.find('\n', start);
        EXPECT_LE(end - start, 80u) << answer.out.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_LE(lines, 23u) << answer.out;  // and the shell's next prompt
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFailsWithAReason) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const Answer answer = runWithoutTerminal({option}, true);
        EXPECT_EQ(answer.status, 1);
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // system's reason may follow in any wording.
        EXPECT_EQ(answer.err.rfind("kelpin: cannot write to standard output: ", 0), 0u) << answer.err;
    }
}

class CommandLineJourney : public Journey {
protected:
    // Replaces any earlier session, so a test can launch several times in the same directory.
    void launch(const std::vector<std::string>& arguments) {
        Launch start;
        start.arguments = arguments;
        session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), start);
    }
};

TEST_F(CommandLineJourney, AListNamedAtTheStartOpensTheMainMenuAtOnce) {
    // Named in UTF-8, as a shell in a UTF-8 locale passes it.
    for (const std::string name : {"files.lst", "caf\xC3\xA9.lst"}) {
        SCOPED_TRACE(name);
        dir.writeFile(name, numberedList(3));
        launch({name});
        ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
        EXPECT_EQ(session->rawOutput().find(prompt::listName), std::string::npos);
        const std::string upperName = name == "files.lst" ? "FILES" : "CAF\xC3\xA9";
        EXPECT_NE(session->findText(prompt::listStatus(upperName + ".LST", 1)), std::nullopt) << session->screenText();
        quitFromMenu();
    }
}

TEST_F(CommandLineJourney, AMissingListShowsNotFoundThenTheNamePrompt) {
    dir.writeFile("files.lst", numberedList(3));
    launch({"missing.lst"});
    ASSERT_TRUE(session->waitForText(prompt::notFound)) << session->screenText();
    EXPECT_EQ(session->bellCount(), 1);
    EXPECT_EQ(session->rawOutput().find(prompt::listName), std::string::npos);
    session->type("\r");
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("files.lst\r");
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    quitFromMenu();
    // The list named at the start made no tag file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/MISSING.TAG"));
}

TEST_F(CommandLineJourney, AUtf8NameTypedIsFoundAndItsTagFileIsNamedInUtf8) {
    dir.writeFile("caf\xC3\xA9.lst", numberedList(3));
    launch({});
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("caf\xC3\xA9.lst\r");  // é as a UTF-8 terminal sends it
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    EXPECT_NE(session->findText(prompt::listStatus("CAF\xC3\xA9.LST", 1)), std::nullopt) << session->screenText();
    answer("A", prompt::page);
    tag("B", "FILE2.ZIP  Archive number 2");
    answer("X", prompt::mainMenuTitle);
    quitFromMenu();
    // On disk the name is UTF-8; inside, the header names the list in the
    // list's own bytes, code page 437.
    const std::string tags = dir.readFile("CAF\xC3\xA9.TAG");
    EXPECT_TRUE(std::regex_search(tags, std::regex("^" + test::tagFileHeaderPattern("CAF\x82\\.LST") + "\r\n")))
        << tags;
    EXPECT_NE(tags.find("\r\nFILE2.ZIP  Archive number 2\r\n"), std::string::npos) << tags;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"CAF\xC3\xA9.TAG", "caf\xC3\xA9.lst"}));
}

}  // namespace
}  // namespace kelpin::e2e
