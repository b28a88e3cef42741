// What the real program costs the machine while it waits and while it
// draws, counted by the kernel (no time is measured): an idle prompt never
// wakes, and a page reaches the terminal in a handful of writes.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

// A counter of /proc/PID/<file> ("name: value" lines), or -1.
long long procCounter(pid_t pid, const std::string& file, std::string_view name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            return std::stoll(line.substr(name.size() + 1));
        }
    }
    return -1;
}

// Every time the process was switched off the processor: each wake-up from
// a sleep ends in one.
long long contextSwitches(pid_t pid) {
    return procCounter(pid, "status", "voluntary_ctxt_switches") +
           procCounter(pid, "status", "nonvoluntary_ctxt_switches");
}

long long writeCalls(pid_t pid) { return procCounter(pid, "io", "syscw"); }

char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? '?' : stat[name + 2];
}

class TerminalCost : public Journey {
protected:
    // Waits until the program sleeps and stays asleep over a few looks, its
    // last frame sent: what it does next is what the test gives it.
    bool waitUntilAsleep() {
        int calmLooks = 0;
        long long switches = -1;
        return session->waitUntil([&] {
            const long long now = contextSwitches(session->pid());
            calmLooks = processState(session->pid()) == 'S' && now == switches ? calmLooks + 1 : 0;
            switches = now;
            return calmLooks >= 3;
        });
    }
    // Pumps the program's output for a while without giving it anything.
    void idle(PtySession::Timeout span) {
        session->waitUntil([] { return false; }, span);
    }
};

TEST_F(TerminalCost, AnIdlePromptNeverWakesUp) {
    session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path());
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    ASSERT_TRUE(waitUntilAsleep());
    const long long before = contextSwitches(session->pid());
    ASSERT_GE(before, 0);
    idle(PtySession::Timeout{3000});
    EXPECT_EQ(contextSwitches(session->pid()), before);
}

TEST_F(TerminalCost, AnIdlePageQuestionNeverWakesUp) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    ASSERT_TRUE(waitUntilAsleep());
    const long long before = contextSwitches(session->pid());
    idle(PtySession::Timeout{3000});
    EXPECT_EQ(contextSwitches(session->pid()), before);
}

// Each page: one write for the answer's echo, one for the page.
TEST_F(TerminalCost, APageReachesTheTerminalInAHandfulOfWrites) {
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(65)));
    const struct {
        const char* answer;
        int firstLine;
    } pages[] = {{"A", 1}, {"Y", 21}, {"Y", 41}};
    for (const auto& page : pages) {
        ASSERT_TRUE(waitUntilAsleep());
        const long long before = writeCalls(session->pid());
        ASSERT_GE(before, 0);
        session->type(std::string(page.answer) + "\r");
        ASSERT_TRUE(session->waitUntil([&] {
            return session->rowText(1) == "A " + numberedLine(page.firstLine) && session->findText(prompt::page);
        })) << session->screenText();
        ASSERT_TRUE(waitUntilAsleep());
        EXPECT_LE(writeCalls(session->pid()) - before, 3) << "page from line " << page.firstLine;
    }
}

}  // namespace
}  // namespace kelpin::e2e
