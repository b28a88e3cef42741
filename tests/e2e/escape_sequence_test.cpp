// Keys that send escape sequences, and reports that a terminal sends unasked
// (a mouse left on by an earlier program), leave no byte in an answer,
// whatever the terminal's description knows: a letter typed after one still
// tags its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

struct Sent {
    const char* key;
    std::string bytes;
};

// What common terminals send for these keys, in their modes.
const std::vector<Sent> sentKeys = {
    {"Home of tmux and the Linux console", "\x1b[1~"},
    {"End of tmux and the Linux console", "\x1b[4~"},
    {"Home of xterm", "\x1b[H"},
    {"End of xterm in cursor key mode", "\x1bOF"},
    {"F1 of xterm and vt100", "\x1bOP"},
    {"F1 of the Linux console", "\x1b[[A"},
    {"F1 of rxvt", "\x1b[11~"},
    {"PgUp", "\x1b[5~"},
    {"Ctrl-PgUp", "\x1b[5;5~"},
    {"mouse press, SGR", "\x1b[<0;10;5M"},
    {"mouse release, SGR", "\x1b[<0;10;5m"},
    {"mouse press, X10", "\x1b[M *%"},
    {"mouse press, X10, far right", "\x1b[M \xF0\x30"},
    {"focus in", "\x1b[I"},
};

class EscapeSequences : public Journey, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscapeSequences, LeaveNothingInTheAnswerAndTheLetterAfterTags) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45), "files.lst", {{"TERM", GetParam()}}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    std::string tagged;
    for (std::size_t n = 0; n < sentKeys.size(); ++n) {
        const std::string letter(1, static_cast<char>('a' + n));
        session->type(sentKeys[n].bytes + letter + "\r");
        tagged += numberedLine(static_cast<int>(n) + 1) + "\r\n";
        ASSERT_TRUE(session->waitUntil([&] {
            const std::string tags = dir.readFile("FILES.TAG");
            return tags.size() >= tagged.size() && tags.ends_with(tagged);
        })) << sentKeys[n].key
            << " then " << letter << ":\n"
            << dir.readFile("FILES.TAG") << session->screenText();
    }
    EXPECT_EQ(tagLinesAfterHeader(), tagged);
    EXPECT_EQ(session->bellCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EscapeSequences, ::testing::Values("xterm-256color", "vt100", "linux"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace kelpin::e2e
