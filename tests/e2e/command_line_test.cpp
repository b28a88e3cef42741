// The command line of the real binary: the answers that need no terminal, a
// list named at the start, and names beyond ASCII typed as a UTF-8 terminal
// sends them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "screen_prompts.h"
#include "support/tag_file_header.h"

extern char** environ;

namespace kelpin::e2e {
namespace {

// What one run of the binary left behind. A status of -1 also covers a run that was killed because
// it hung, so comparing the status with an exit code is enough to notice that.
struct Answer {
    int status = -1;  // the exit code; -1 when not ended by exit
    std::string out;
    std::string err;
};

// Runs the binary as a shell would, standard output and error apart, every
// signal at its default and none blocked.
Answer runWithoutTerminal(const std::vector<std::string>& arguments, bool closedOutput = false) {
    std::array<int, 2> out{}, err{};
    // Close-on-exec keeps the four pipe ends themselves out of the child. The copies that dup2
    // makes on descriptors 1 and 2 do not inherit the flag, so they are the only ends the child
    // holds.
    if (::pipe2(out.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closedOutput) {
        // With descriptor 1 closed, whatever the child writes to standard output fails, which is
        // how a test provokes the write error.
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The signal set and the mask stored above take effect only when their flags are set here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> words{KELPIN_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and must
    // outlive the spawn; adding to it later could move the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, KELPIN_BINARY, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) throw std::runtime_error("posix_spawn");

    Answer answer;
    // open and into run in parallel: the descriptor at index 0 feeds answer.out, the one at index
    // 1 answer.err. Both pipes are read together, since a child blocked on one full pipe would
    // never finish the other.
    std::array<pollfd, 2> open{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    std::array<std::string*, 2> into{&answer.out, &answer.err};
    // The parent has closed its own write ends, so each pipe reaches its end once the child's
    // copies are gone. A finished pipe is marked with -1, which poll skips.
    while (open[0].fd >= 0 || open[1].fd >= 0) {
        // The ten seconds limit each wait for output, not the whole run.
        if (::poll(open.data(), open.size(), 10'000) <= 0) break;  // a hang fails on the status below
        for (std::size_t i = 0; i < open.size(); ++i) {
            // Any event leads to a read, not just POLLIN: a pipe whose writer has gone may report
            // only a hang-up, and the read then returns 0 and retires it.
            if (open[i].fd < 0 || open[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(open[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(open[i].fd);
                open[i].fd = -1;
            }
        }
    }
    // A descriptor still open here means that the loop gave up. Killing the child keeps waitpid
    // below from blocking for good, and death by signal turns into status -1.
    for (const pollfd& descriptor : open) {
        if (descriptor.fd >= 0) {
            ::kill(pid, SIGKILL);
            ::close(descriptor.fd);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

const std::string usageLine = "Usage: kelpin [FILE-LIST]\n";

// Each case compares only the start of a stream, so the help text can grow without changing the
// table. For --version the whole output has to match.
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
        {{"a.lst", "b.lst"}, 2, "", "kelpin: more than one argument\n" + usageLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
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
        // Searches everything the program sent, not just the screen, so a prompt that was drawn
        // and then overwritten would be found too.
        EXPECT_EQ(session->rawOutput().find("Enter the name"), std::string::npos);
        // The title has the ASCII letters in upper case, but the accented letter stays as it was
        // typed.
        const std::string upperName = name == "files.lst" ? "FILES" : "CAF\xC3\xA9";
        EXPECT_NE(session->findText("Working On The " + upperName + ".LST File"), std::nullopt)
            << session->screenText();
        quitFromMenu();
    }
}

TEST_F(CommandLineJourney, AMissingListShowsNotFoundThenTheNamePrompt) {
    dir.writeFile("files.lst", numberedList(3));
    launch({"missing.lst"});
    ASSERT_TRUE(session->waitForText(prompt::notFound)) << session->screenText();
    EXPECT_EQ(session->bellCount(), 1);
    EXPECT_EQ(session->rawOutput().find("Enter the name"), std::string::npos);
    // The not-found message stays up until a key is pressed; the name prompt comes only after it.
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
    EXPECT_NE(session->findText("Working On The CAF\xC3\xA9.LST File"), std::nullopt) << session->screenText();
    answer("A", prompt::page);
    tag("B", "FILE2.ZIP  Archive number 2");
    answer("X", prompt::mainMenuTitle);
    quitFromMenu();
    // On disk the name is UTF-8; inside, the header names the list in the
    // list's own bytes, code page 437.
    const std::string tags = dir.readFile("CAF\xC3\xA9.TAG");
    EXPECT_TRUE(std::regex_search(tags, std::regex("^" + test::tagFileHeaderPattern("CAF\x82\\.LST") + "\r\n")))
        << tags;
    // The line ends on both sides make sure that the entry is a whole line and not part of a
    // longer one.
    EXPECT_NE(tags.find("\r\nFILE2.ZIP  Archive number 2\r\n"), std::string::npos) << tags;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    // Directory order is unspecified. Sorted by bytes, capitals come before small letters, so the
    // tag file is first; comparing the full list also shows that no other file was left behind.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"CAF\xC3\xA9.TAG", "caf\xC3\xA9.lst"}));
}

}  // namespace
}  // namespace kelpin::e2e
