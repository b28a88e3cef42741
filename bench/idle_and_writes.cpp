/*
 * Reads kernel counters of the running program before and after a wait or a keystroke and records
 * the difference as a goal. One session is led from the name prompt through the page viewer and
 * the search to a normal end, and Probe measures at the stops on the way. The steps build on each
 * other: each measurement relies on the screen that the step before it brought up.
 */
#include "idle_and_writes.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "file_list_generator.h"
#include "kelpin_session.h"
#include "process_probe.h"
#include "support/temporary_directory.h"

namespace kelpin::bench {

namespace {

constexpr const char* listName = "LIST.LST";
// Small to write, yet many screens long: the run needs a second page and a second hit.
constexpr std::uint64_t listBytes = 64 << 10;
// Zero means that a single wake-up during the idle time misses the goal.
constexpr std::uint64_t wakeUpGoal = 0;
constexpr std::uint64_t writeGoal = 5;
constexpr std::chrono::milliseconds quiet{300};

class Probe {
public:
    Probe(KelpinSession& session, const Sizes& sizes, Report& report)
        : session_(session), sizes_(sizes), report_(report) {}

    // The program has reached its wait: nothing is pumped meanwhile, so
    // whatever it does it does on its own.
    void idleAt(const std::string& prompt) {
        // Lets output that still follows the prompt drain first, so its work is not counted as
        // waking while idle.
        session_.settle(quiet);
        const pid_t pid = session_.pid();
        const std::uint64_t scheduled = timesScheduled(pid), switches = contextSwitches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(sizes_.idleSeconds));
        const std::uint64_t wakeUps = timesScheduled(pid) - scheduled;
        const std::uint64_t switched = contextSwitches(pid) - switches;
        std::printf("  idle %d s at %-28s %6llu wake-ups (%llu context switches)\n", sizes_.idleSeconds, prompt.c_str(),
                    static_cast<unsigned long long>(wakeUps), static_cast<unsigned long long>(switched));
        // Only the wake-ups are judged; the context switches are printed for information.
        report_.goal(format("wake-ups idle %d s at %s <= %llu", sizes_.idleSeconds, prompt.c_str(),
                            static_cast<unsigned long long>(wakeUpGoal)),
                     format("%llu", static_cast<unsigned long long>(wakeUps)), wakeUps <= wakeUpGoal);
    }

    // write() calls from Enter (the key typed before it is already echoed)
    // until `shown` holds and the output has gone quiet.
    void writesFor(const std::string& what, const std::function<bool()>& shown) {
        session_.settle(quiet);
        // Read after the settling, so the writes that echoed the typed letter lie before the
        // starting point.
        const std::uint64_t before = writeCalls(session_.pid());
        session_.terminal().type("\r");
        if (!session_.terminal().waitUntil(shown)) {
            throw std::runtime_error(what + " did not show\n" + session_.terminal().screenText());
        }
        // The condition can hold while the program is still drawing. Settling again before the
        // second reading brings those late writes into the count.
        session_.settle(quiet);
        const std::uint64_t writes = writeCalls(session_.pid()) - before;
        std::printf("  %-42s %6llu write() calls\n", what.c_str(), static_cast<unsigned long long>(writes));
        report_.goal(format("write() calls for %s <= %llu", what.c_str(), static_cast<unsigned long long>(writeGoal)),
                     format("%llu", static_cast<unsigned long long>(writes)), writes <= writeGoal);
    }

private:
    KelpinSession& session_;
    const Sizes& sizes_;
    Report& report_;
};

}  // namespace

void measureIdleAndWrites(const std::string& kelpin, const Sizes& sizes, Report& report) {
    std::printf("\nWaiting and writing (a list of %s whose every line is a hit for \"%.*s\")\n",
                sizeText(listBytes).c_str(), static_cast<int>(nearMissString.size()), nearMissString.data());
    // Declared before the session and so destroyed after it, also when a step throws.
    test::TemporaryDirectory directory;
    writeNearMissLines(directory.path() + "/" + listName, listBytes, nearMissString);
    KelpinSession session(kelpin, directory.path());
    e2e::PtySession& terminal = session.terminal();
    Probe probe(session, sizes, report);

    probe.idleAt("the name prompt");
    session.openList(listName);
    probe.idleAt("the main menu");

    session.choose('A');
    session.waitFor(pageQuestion);
    probe.idleAt("the page question");
    // Both pages show the same question, so the old first row is kept to tell when the next page
    // has replaced it.
    const std::string firstRow = terminal.rowText(1);
    // The letter goes without Enter, because writesFor() sends the Enter itself and counts from
    // there; the "S" further down works the same way.
    terminal.type("Y");
    probe.writesFor("the next page",
                    [&] { return terminal.rowText(1) != firstRow && terminal.findText(pageQuestion); });
    terminal.type("X\r");
    session.waitForMainMenu();

    session.choose('B');
    session.waitFor("Enter The String to Search For:");
    probe.idleAt("the search prompt");
    terminal.type(nearMissString);
    terminal.type("\r");
    session.waitFor(hitQuestion);
    probe.idleAt("the hit question");
    terminal.type("S");
    // The question alone may still be the first hit's; the count of 2 shows that the second has
    // arrived.
    probe.writesFor("the next hit",
                    [&] { return terminal.findText("has been found 2 time(s).") && terminal.findText(hitQuestion); });
    terminal.type("Q\r");
    session.waitForMainMenu();
    session.quit();
    // Brings the figures out now even when stdout is a file or pipe and therefore fully buffered.
    std::fflush(stdout);
}

}  // namespace kelpin::bench
