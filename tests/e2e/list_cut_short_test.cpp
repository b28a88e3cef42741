// The real program reads the list through a map of it. Another program that
// cuts the list short under the map must not end it with SIGBUS, and a
// SIGBUS that a process sends must still end it as the signal does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

class ListCutShort : public Journey {};

// A few lines, then 64 GiB of a hole: the search is still reading when the
// list is cut back to those lines, and then finds nothing where it reads.
TEST_F(ListCutShort, DuringASearchGoesToTheNotFoundScreenAndTheProgramGoesOn) {
    const std::string lines = numberedList(5);
    ASSERT_NO_FATAL_FAILURE(startWith(lines));
    const std::string list = dir.path() + "/files.lst";
    ASSERT_EQ(::truncate(list.c_str(), off_t{64} << 30), 0);
    ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
    ASSERT_NO_FATAL_FAILURE(answer("found nowhere", prompt::searching("FILES.LST", "FOUND NOWHERE", off_t{64} << 30)));
    ASSERT_EQ(::truncate(list.c_str(), static_cast<off_t>(lines.size())), 0);
    ASSERT_TRUE(session->waitForText(prompt::notFound)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::closing));
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << session->screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->code, 0);
}

TEST_F(ListCutShort, ASigbusSentByAProcessStillEndsTheProgram) {
    Launch launch;
    launch.limits = {{RLIMIT_CORE, 0}};
    // The address sanitizer's own handler would otherwise be the action
    // there was before, and it ends the program with a report instead.
    launch.environment["ASAN_OPTIONS"] = "handle_sigbus=0";
    ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45), launch));
    // The page is read through a map, so the handler for a cut list is in place.
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    session->sendSignal(SIGBUS);
    const auto end = session->waitForExit();
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
    EXPECT_FALSE(end->exited);
    EXPECT_EQ(end->signal, SIGBUS);
}

}  // namespace
}  // namespace kelpin::e2e
