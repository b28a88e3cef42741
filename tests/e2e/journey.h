#pragma once

// The fixture of the journeys through the real program: a list in a
// directory of its own, kelpin started on it in a pseudo-terminal, and the
// steps every journey takes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "ansi_colours.h"
#include "pty_session.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {

inline std::string numberedLine(int n) {
    return "FILE" + std::to_string(n) + ".ZIP  Archive number " + std::to_string(n);
}

inline std::string numberedList(int lines) {
    std::string list;
    for (int n = 1; n <= lines; ++n) list += numberedLine(n) + "\r\n";
    return list;
}

// Matches a header line of a run started at any time.
inline const std::regex headerLine(test::tagFileHeaderPattern(R"(FILES\.LST)"));

class Journey : public ::testing::Test {
protected:
    // Starts kelpin in the directory and names the list at the prompt.
    void startWith(const std::string& list, const std::string& typedName = "files.lst",
                   const std::map<std::string, std::string>& environment = {}) {
        Launch launch;
        launch.environment = environment;
        startWith(list, launch, typedName);
    }
    void startWith(const std::string& list, const Launch& launch, const std::string& typedName = "files.lst") {
        dir.writeFile("files.lst", list);
        session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path(), launch);
        ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
        session->type(typedName + "\r");
        ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    }
    void answer(const std::string& text, std::string_view awaited) {
        session->type(text + "\r");
        ASSERT_TRUE(session->waitForText(awaited)) << "after " << text << ":\n" << session->screenText();
    }
    // Tags by letter: the line stands on row 23 in light red for the pause, then the page is back.
    void tag(const std::string& letter, const std::string& line) {
        session->type(letter + "\r");
        ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23) == line; })) << session->screenText();
        EXPECT_EQ(session->cellForeground(23, 1), ansi::brightRed);
        ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23).empty(); })) << session->screenText();
    }
    // Leaves through F and checks that the closing screen stays and the terminal is sane.
    void quitFromMenu() {
        session->type("F\r");
        const auto end = session->waitForExit();
        ASSERT_TRUE(end && end->exited) << session->screenText();
        EXPECT_EQ(end->code, 0);
        EXPECT_NE(session->findText(prompt::closing), std::nullopt) << session->screenText();
        EXPECT_FALSE(session->alternateScreen());
        EXPECT_TRUE(session->cursorVisible());
        EXPECT_TRUE(session->penIsDefault());
        EXPECT_EQ(session->terminalModeChanges(), "");
    }
    // The program ended of the signal as its own choice, with the terminal
    // left as it found it: modes, cursor, pen and the normal screen.
    void expectEndedBy(int signal) {
        const auto end = session->waitForExit();
        ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
        EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
        EXPECT_EQ(end->code, 128 + signal);
        EXPECT_EQ(session->terminalModeChanges(), "");
        EXPECT_FALSE(session->alternateScreen());
        EXPECT_TRUE(session->cursorVisible());
        EXPECT_TRUE(session->penIsDefault());
        // The alternate screen was left after it was last entered.
        const std::string& raw = session->rawOutput();
        EXPECT_GT(raw.rfind("\x1b[?1049l"), raw.rfind("\x1b[?1049h"));
    }
    // The tag file's lines after its header, which must be the first line.
    std::string tagLinesAfterHeader() const {
        const std::string tags = dir.readFile("FILES.TAG");
        const auto end = tags.find("\r\n");
        EXPECT_NE(end, std::string::npos);
        EXPECT_TRUE(std::regex_match(tags.substr(0, end), headerLine)) << tags;
        return tags.substr(end + 2);
    }

    test::TemporaryDirectory dir;
    std::unique_ptr<PtySession> session;
};

}  // namespace kelpin::e2e
