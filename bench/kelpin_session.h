#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace kelpin::bench {

// The real kelpin in a pseudo-terminal, driven as a user drives it, with its
// pid for the kernel's figures. Every step waits for the screen it leads to
// and throws, with the screen, when that does not come.
class KelpinSession {
public:
    using Timeout = e2e::PtySession::Timeout;
    static constexpr Timeout longWork{600'000};

    KelpinSession(const std::string& kelpin, const std::string& directory,
                  const std::map<std::string, std::string>& environment = {},
                  const std::vector<std::string>& arguments = {});

    pid_t pid() const { return pid_; }
    e2e::PtySession& terminal() { return session_; }

    // At the start: types the list's name and waits for the main menu.
    void openList(std::string_view name);
    // At the main menu: the command's letter and Enter.
    void choose(char command);
    void waitForMainMenu(Timeout timeout = longWork);

    // At the main menu: B, then the string, echoed; Enter is left to run().
    void typeSearchString(std::string_view text);
    struct SearchEnd {
        double seconds;  // from the Enter to "End Of FIle" on the screen
        int hits;
    };
    // Enter, then answers every hit with `answer` (S, T) until "End Of FIle";
    // with no answer, a hit is an error.
    SearchEnd runSearch(std::string_view answer = {}, Timeout timeout = longWork);
    // Enter ends the pause after "End Of FIle"; waits for the main menu.
    void leaveEndOfFile();

    // In the page viewer: the letter and Enter, then waits through the tag
    // confirmation until the page is shown again.
    void tagOnPage(char letter);

    // F at the main menu; the program must end with status 0.
    void quit();

    // Pumps the program's output for that long.
    void settle(Timeout time);
    void waitFor(std::string_view text, Timeout timeout = longWork);

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::string kelpin_;
    e2e::PtySession session_;
    pid_t pid_ = -1;
};

// One search timed as a user runs it: a fresh kelpin in the directory, the
// list's name, B, the string, Enter; seconds from the Enter to "End Of FIle".
// The string must be found nowhere.
double timedSearch(const std::string& kelpin, const std::string& directory, std::string_view listName,
                   std::string_view search, const std::map<std::string, std::string>& environment = {},
                   const std::vector<std::string>& arguments = {});

// The texts the runs wait on, all here; the main menu's question is built at
// run time in code the benchmarks do not link, so they keep their own copies.
inline constexpr std::string_view namePrompt = "Enter the name of the file to search:";
inline constexpr std::string_view searchPrompt = "Enter The String to Search For: ";  // ends in a blank
inline constexpr std::string_view pageQuestion = "What Is Your Decision";
inline constexpr std::string_view hitQuestion = "What Do You Want To Do With This File";
inline constexpr std::string_view mainMenuQuestion = "Rub A Key <A - F> ?";
inline constexpr std::string_view endOfFile = "End Of FIle";

}  // namespace kelpin::bench
