#pragma once

// Runs of the real program on a tag file that others touch too: several runs
// side by side on one folder, the steps of a tag, and the tag file's bytes
// with the date and time of its header lines, which come from the real
// clock, put in a fixed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "console/escaped_text.h"
#include "pty_session.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {

// The header line of a run on the list name, as headerLines() shows it.
inline std::string headerOf(std::string_view listName) {
    return test::tagFileHeader(listName, "MM-DD-YYYY", "HH:MM:SS");
}

// The bytes with the date and time of every header line in the fixed form.
inline std::string headerLines(const std::string& bytes) {
    static const std::regex header(test::tagFileHeaderPattern("(.*)") + "\r\n");
    std::string fixed;
    auto from = bytes.cbegin();
    for (std::sregex_iterator found(bytes.begin(), bytes.end(), header), end; found != end; ++found) {
        fixed.append(from, (*found)[0].first);
        fixed += headerOf((*found)[1].str());
        from = (*found)[0].second;
    }
    return fixed.append(from, bytes.cend());
}

// One run of the program in a folder, named the list at its prompt.
class TagRun {
public:
    // binary: the program, or one that starts it (as setpriv does).
    TagRun(const std::string& folder, const Launch& launch = {}, const std::string& binary = KELPIN_BINARY)
        : session_(std::make_unique<PtySession>(binary, folder, launch)) {}

    PtySession& session() { return *session_; }

    // Waits for the name prompt and types the name; the caller waits for
    // what follows.
    void name(const std::string& typed) {
        ASSERT_NO_FATAL_FAILURE(expect(prompt::listName));
        session_->type(typed + "\r");
    }
    void expect(std::string_view text) {
        ASSERT_TRUE(session_->waitForText(text)) << "waiting for " << text << ":\n" << session_->screenText();
    }
    void toMenu(const std::string& typed = "files.lst") {
        ASSERT_NO_FATAL_FAILURE(name(typed));
        ASSERT_NO_FATAL_FAILURE(expect(prompt::mainMenu));
    }
    void answer(const std::string& text, std::string_view awaited) {
        session_->type(text + "\r");
        ASSERT_NO_FATAL_FAILURE(expect(awaited));
    }
    // From the menu to the first page.
    void page() { ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page)); }
    // Tags by letter and waits until the pause is over and the page is back.
    void tag(const std::string& letter, const std::string& line) {
        session_->type(letter + "\r");
        ASSERT_TRUE(session_->waitUntil([&] { return session_->rowText(23) == line; })) << session_->screenText();
        ASSERT_TRUE(session_->waitUntil([&] { return session_->rowText(23).empty(); })) << session_->screenText();
    }
    // Tags by letter where the write fails: the not-found screen follows.
    void failingTag(const std::string& letter) {
        ASSERT_NO_FATAL_FAILURE(answer(letter, prompt::notFound));
        ASSERT_NO_FATAL_FAILURE(expect(prompt::notFoundChoice));
    }
    // Answers with the keys that end the run and checks that it ended of its
    // own accord with that status and the terminal as it found it.
    void endWith(const std::string& keys, int status = 0) {
        session_->type(keys);
        const auto end = session_->waitForExit();
        ASSERT_TRUE(end.has_value()) << "still running:\n" << session_->screenText();
        EXPECT_TRUE(end->exited) << "killed by signal " << end->signal << ":\n" << session_->screenText();
        EXPECT_EQ(end->code, status) << session_->screenText();
        EXPECT_EQ(session_->terminalModeChanges(), "");
        EXPECT_FALSE(session_->alternateScreen()) << "the output ended with " << outputTail();
    }
    // From the menu through F; from a page through X and F; from the
    // not-found screen through X.
    void quitFromMenu() { ASSERT_NO_FATAL_FAILURE(endWith("F\r")); }
    void quitFromPage() {
        ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
        ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    }
    void quitFromNotFound() { ASSERT_NO_FATAL_FAILURE(endWith("X\r")); }

private:
    // The last bytes the program sent, escaped: what a failed ending left.
    std::string outputTail() const {
        const std::string& raw = session_->rawOutput();
        return escapedForTerminal(std::string_view(raw).substr(raw.size() - std::min<std::size_t>(raw.size(), 400)));
    }

    std::unique_ptr<PtySession> session_;
};

}  // namespace kelpin::e2e
