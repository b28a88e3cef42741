#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "console/escaped_text.h"
#include "program/command_line.h"
#include "program/copy_command.h"
#include "program/screen_loop.h"
#include "program/tags_command.h"
#include "state/session.h"

namespace {

// What the run has to say once the terminal is restored, so that nothing
// is ever a mystery: where the tagged lines went that could not lie beside
// their list, then the run's notes (why each failure failed, what it did to
// a tag file that no screen tells), in the order met.
std::vector<std::string> endLines(kelpin::Session& session) {
    std::vector<std::string> lines;
    lines.insert(lines.end(), session.tagPlaceNotes.begin(), session.tagPlaceNotes.end());
    for (std::string& note : session.state.endNotes) lines.push_back(std::move(note));
    return lines;
}

// Runs the program; every object of the run, the terminal among them, is
// gone by the time an exception leaves, so the terminal is already restored
// when main reports it.
int runOnTerminal(const kelpin::CommandLine& commandLine, std::vector<std::string>& lines) {
    kelpin::CursesTerminal terminal;
    kelpin::Console console(terminal);
    kelpin::Session session(console);
    session.firstListName = commandLine.listName;
    if (commandLine.fold) session.caseFold = kelpin::CaseFold::lettersOf(kelpin::pageInUse());
    session.state.entries = commandLine.entries;
    int status = 0;
    try {
        kelpin::runProgram(session);
    } catch (const kelpin::Interrupted& interrupted) {
        // Every tagged line is already on disk.
        status = 128 + interrupted.signal;
    }
    lines = endLines(session);
    return status;
}

int run(const kelpin::CommandLine& commandLine) {
    std::vector<std::string> lines;
    const int status = runOnTerminal(commandLine, lines);
    // Names from the user, the files and the environment must not act on the terminal.
    for (const std::string& line : lines) {
        std::fprintf(stderr, "kelpin: %s\n", kelpin::escapedForTerminal(line).c_str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A name on the command line is in the locale's encoding.
    std::setlocale(LC_CTYPE, "");
    const kelpin::CommandLine commandLine = kelpin::readCommandLine({argv + 1, argv + argc});
    try {
        if (const std::optional<int> status = kelpin::answerWithoutRunning(commandLine)) return *status;
        kelpin::usePage(commandLine.codePage);
        if (commandLine.action == kelpin::CommandLine::Action::Tags) {
            return kelpin::writeTaggedLines(*commandLine.listName);
        }
        if (commandLine.action == kelpin::CommandLine::Action::Copy) {
            return kelpin::copyTaggedFiles(commandLine.destination, *commandLine.listName);
        }
        return run(commandLine);
    } catch (const kelpin::Interrupted& interrupted) {
        return 128 + interrupted.signal;
    } catch (const std::bad_alloc&) {
        std::fputs("kelpin: out of memory\n", stderr);
    } catch (const std::exception& error) {
        // A message may hold a name (the list's, TERM's), which must not act on the terminal.
        std::fprintf(stderr, "kelpin: %s\n", kelpin::escapedForTerminal(error.what()).c_str());
    } catch (...) {
        std::fputs("kelpin: an unexpected error ended the program\n", stderr);
    }
    return 1;
}
