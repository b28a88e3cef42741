// A name that the program shows in a message on standard error (a list's
// name on the command line, the terminal's type) reaches the terminal with
// its control bytes written out, never as controls: no name retitles the
// window or clears the screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pty_session.h"
#include "support/case_name.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {
namespace {

using test::PrintTo;

struct HostileNameCase {
    const char* name;
    std::string argument;  // on the command line, if any
    std::string term;      // TERM, if not the usual
    std::string shown;     // how the message shows the hostile part
    int status;
};

class HostileName : public ::testing::TestWithParam<HostileNameCase> {};

TEST_P(HostileName, TheMessageShowsItsControlBytesEscaped) {
    test::TemporaryDirectory dir;
    Launch launch;
    if (!GetParam().argument.empty()) launch.arguments = {GetParam().argument};
    if (!GetParam().term.empty()) launch.environment = {{"TERM", GetParam().term}};
    PtySession session(KELPIN_BINARY, dir.path(), launch);
    const auto end = session.waitForExit();
    ASSERT_TRUE(end.has_value()) << session.screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, GetParam().status);
    const std::string& raw = session.rawOutput();
    EXPECT_NE(raw.find(GetParam().shown), std::string::npos) << raw;
    // Nothing but line ends is a control: no ESC, BEL or C1 control.
    for (const char byte : raw) {
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_TRUE(value >= 0x20 || byte == '\r' || byte == '\n') << raw;
        EXPECT_NE(value, 0x7f) << raw;
    }
    EXPECT_EQ(raw.find("\xc2\x9b"), std::string::npos) << raw;
    EXPECT_TRUE(session.titles().empty());
    EXPECT_EQ(session.terminalModeChanges(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileName,
    ::testing::Values(HostileNameCase{"listNameThatRetitles", "E\x1b]2;PWNED\x07.LST", "", "E\\x1b]2;PWNED\\x07.LST",
                                      2},
                      HostileNameCase{"optionThatClears", "-\x1b[2J\x1b[H", "", "-\\x1b[2J\\x1b[H", 2},
                      HostileNameCase{"nameWithAC1Control",
                                      "A\xc2\x9b"
                                      "2J\x1b.LST",
                                      "", "A\\xc2\\x9b2J\\x1b.LST", 2},
                      HostileNameCase{"terminalTypeThatRetitles", "", "\x1b]2;PWNED\x07", "\"\\x1b]2;PWNED\\x07\"", 1}),
    test::caseName);

}  // namespace
}  // namespace kelpin::e2e
