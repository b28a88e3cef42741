/*
 * Drives one kelpin process through a pseudo-terminal by typing keys and watching for known texts
 * on its screen. A timed search goes openList, typeSearchString, runSearch, leaveEndOfFile, quit,
 * and each step counts on the screen that the one before it left. The steps share session_, and a
 * wait for a text that runs out ends in fail(), which throws with the screen's text.
 */
#include "kelpin_session.h"

#include <chrono>
#include <stdexcept>

#include "process_probe.h"

namespace kelpin::bench {

namespace {

// Exact screen rows: the echoed search string and the hit count are each looked for on one row
// only, so a change in kelpin's layout must be followed here.
constexpr int searchStringRow = 10;
constexpr int hitHeadingRow = 4;

e2e::Launch launchWith(const std::map<std::string, std::string>& environment,
                       const std::vector<std::string>& arguments) {
    e2e::Launch launch;
    launch.environment = environment;
    launch.arguments = arguments;
    return launch;
}

}  // namespace

KelpinSession::KelpinSession(const std::string& kelpin, const std::string& directory,
                             const std::map<std::string, std::string>& environment,
                             const std::vector<std::string>& arguments)
    : kelpin_(kelpin), session_(kelpin, directory, launchWith(environment, arguments)) {
    // Once it asks, the child runs kelpin, no longer the fork of this program.
    waitFor(namePrompt);
    pid_ = childRunning(kelpin);
    if (pid_ < 0) fail("cannot find the kelpin process");
}

void KelpinSession::fail(const std::string& what) const {
    throw std::runtime_error(what + "\n" + session_.screenText());
}

void KelpinSession::waitFor(std::string_view text, Timeout timeout) {
    if (!session_.waitForText(text, timeout)) fail("waited in vain for \"" + std::string(text) + "\"");
}

void KelpinSession::settle(Timeout time) {
    // The condition never holds, so the wait is there only to use up the time, and its result is
    // ignored.
    session_.waitUntil([] { return false; }, time);
}

void KelpinSession::openList(std::string_view name) {
    session_.type(std::string(name) + "\r");
    waitForMainMenu(e2e::PtySession::defaultTimeout);
}

void KelpinSession::waitForMainMenu(Timeout timeout) { waitFor(mainMenuQuestion, timeout); }

void KelpinSession::choose(char command) { session_.type(std::string(1, command) + "\r"); }

void KelpinSession::typeSearchString(std::string_view text) {
    choose('B');
    waitFor(searchPrompt.substr(0, searchPrompt.size() - 1));
    session_.type(text);
    const std::string echoed = std::string(searchPrompt) + std::string(text);
    // The whole row must match, so the echo is complete before runSearch starts its clock and
    // typing the string stays out of the measured seconds.
    if (!session_.waitUntil([&] { return session_.rowText(searchStringRow) == echoed; })) {
        fail("the search string was not echoed");
    }
}

KelpinSession::SearchEnd KelpinSession::runSearch(std::string_view answer, Timeout timeout) {
    const auto start = std::chrono::steady_clock::now();
    session_.type("\r");
    SearchEnd end{0, 0};
    // A hit line longer than the rows below the heading scrolls the count
    // away, so a hit is also known by its question coming back after the
    // last one left the screen (it leaves while the search reads on).
    bool questionLeft = true;
    for (;;) {
        // The count expected next: "has been found 1 time(s)." while there are no hits, 3 after
        // two hits. An older count still on the row does not match.
        const std::string nextCount = "has been found " + std::to_string(end.hits + 1) + " time(s).";
        bool ended = false;
        // The timeout runs anew for each hit, not once for the whole search.
        const bool changed = session_.waitUntil(
            [&] {
                ended = session_.findText(endOfFile).has_value();
                if (ended) return true;
                const bool asking = session_.findText(hitQuestion).has_value();
                questionLeft = questionLeft || !asking;
                return session_.rowText(hitHeadingRow).find(nextCount) != std::string::npos || (asking && questionLeft);
            },
            timeout);
        if (!changed) fail("the search neither ended nor showed a hit");
        if (ended) break;
        ++end.hits;
        if (answer.empty()) fail("a hit where the string should be found nowhere");
        // The count can be on the screen before the question, and the answer must not be typed
        // ahead of it.
        waitFor(hitQuestion);
        questionLeft = false;
        session_.type(std::string(answer) + "\r");
    }
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return end;
}

void KelpinSession::leaveEndOfFile() {
    // Any other key would be kept as the first of the main menu's answer.
    session_.type("\r");
    waitForMainMenu();
}

void KelpinSession::tagOnPage(char letter) {
    session_.type(std::string(1, letter) + "\r");
    // The old question can still be on the screen just after the letter is typed, so it must
    // vanish first; otherwise the wait below could succeed at once.
    if (!session_.waitUntil([&] { return !session_.findText(pageQuestion); }, longWork)) {
        fail("no tag confirmation");
    }
    waitFor(pageQuestion);
}

void KelpinSession::quit() {
    choose('F');
    const auto end = session_.waitForExit();
    if (!end || !end->exited || end->code != 0) fail("kelpin did not end cleanly");
}

double timedSearch(const std::string& kelpin, const std::string& directory, std::string_view listName,
                   std::string_view search, const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& arguments) {
    // runSearch gets no answer here, so a hit throws instead of yielding a time.
    KelpinSession session(kelpin, directory, environment, arguments);
    session.openList(listName);
    session.typeSearchString(search);
    const double seconds = session.runSearch().seconds;
    session.leaveEndOfFile();
    session.quit();
    return seconds;
}

}  // namespace kelpin::bench
