#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "console/escaped_text.h"
#include "program/command_line.h"
#include "program/screen_loop.h"
#include "program/tags_command.h"
#include "state/session.h"

namespace {

// Runs the program; every object of the run, the terminal among them, is
// gone by the time an exception leaves, so the terminal is already restored
// when main reports it. Collects the tag files put in the user's data folder
// and the run's notes.
int runOnTerminal(const kelpin::CommandLine& commandLine, std::set<std::string>& tagFilesElsewhere,
                  kelpin::EndNotes& notes) {
    kelpin::CursesTerminal terminal;
    kelpin::Console console(terminal);
    kelpin::Session session(console);
    session.firstListName = commandLine.listName;
    int status = 0;
    try {
        kelpin::runProgram(session);
    } catch (const kelpin::Interrupted& interrupted) {
        // Every tagged line is already on disk.
        status = 128 + interrupted.signal;
    }
    tagFilesElsewhere = std::move(session.tagFilesElsewhere);
    notes = std::move(session.state.endNotes);
    return status;
}

// Where the tagged lines went is never a mystery: a tag file that could not
// lie beside its list is named once the terminal is restored, and so is what
// the run did to a tag file that no screen tells.
int run(const kelpin::CommandLine& commandLine) {
    std::set<std::string> tagFilesElsewhere;
    kelpin::EndNotes notes;
    const int status = runOnTerminal(commandLine, tagFilesElsewhere, notes);
    for (const std::string& path : tagFilesElsewhere) {
        std::fprintf(stderr, "kelpin: tagged lines are in %s\n", kelpin::escapedForTerminal(path).c_str());
    }
    for (const std::string& note : notes)
        std::fprintf(stderr, "kelpin: %s\n", kelpin::escapedForTerminal(note).c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A name on the command line is in the locale's encoding.
    std::setlocale(LC_CTYPE, "");
    const kelpin::CommandLine commandLine = kelpin::readCommandLine({argv + 1, argv + argc});
    try {
        if (const std::optional<int> status = kelpin::answerWithoutRunning(commandLine)) return *status;
        if (commandLine.action == kelpin::CommandLine::Action::Tags) {
            return kelpin::writeTaggedLines(*commandLine.listName);
        }
        return run(commandLine);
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
