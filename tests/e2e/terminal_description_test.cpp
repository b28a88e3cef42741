// The terminal's description as the program uses it: a terminal type without
// SGR is sent no colour or attribute sequence, and a description that cannot
// be read for want of a descriptor is reported as that, not as a wrong TERM.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "journey.h"
#include "support/sanitizers.h"

namespace kelpin::e2e {
namespace {

class TerminalDescription : public Journey {};

// A VT52 moves the cursor with ESC Y and knows no CSI at all; the emulator
// does not follow it, so only the bytes are looked at.
TEST_F(TerminalDescription, AVt52IsSentNoColourOrAttributeSequence) {
    dir.writeFile("files.lst", numberedList(45));
    Launch launch;
    launch.environment = {{"TERM", "vt52"}};
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), launch);
    const auto shows = [&](const std::string& text) {
        return session->waitUntil([&] { return session->rawOutput().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows(prompt::listName)) << session->rawOutput();
    session->type("files.lst\r");
    ASSERT_TRUE(shows(prompt::mainMenu)) << session->rawOutput();
    session->type("A\r");
    ASSERT_TRUE(shows(numberedLine(20))) << session->rawOutput();
    session->type("\x03");
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 128 + SIGINT);
    EXPECT_EQ(session->terminalModeChanges(), "");
    const std::string& raw = session->rawOutput();
    EXPECT_EQ(raw.find("\x1b["), std::string::npos) << raw;
    // It does have ESC Y for the cursor.
    EXPECT_NE(raw.find("\x1bY"), std::string::npos) << raw;
}

TEST_F(TerminalDescription, TooFewDescriptorsToReadTheDescriptionAreToldAsSuch) {
    // The sanitizers' runtime checks memory through a pipe of its own.
    if (test::addressSanitizer) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    Launch launch;
    launch.limits = {{RLIMIT_NOFILE, 5}};
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), launch);
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 1);
    EXPECT_EQ(session->rawOutput(),
              "kelpin: cannot read the description of the terminal type \"xterm-256color\": no file descriptor is "
              "free (the limit of open files, ulimit -n, is 5)\r\n");
    EXPECT_EQ(session->terminalModeChanges(), "");
}

}  // namespace
}  // namespace kelpin::e2e
