#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "program/command_line.h"
#include "program/screen_loop.h"
#include "state/session.h"

int main(int argc, char** argv) {
    // A name on the command line is in the locale's encoding.
    std::setlocale(LC_CTYPE, "");
    const kelpin::CommandLine commandLine = kelpin::readCommandLine({argv + 1, argv + argc});
    if (const std::optional<int> status = kelpin::answerWithoutRunning(commandLine)) return *status;
    try {
        kelpin::CursesTerminal terminal;
        kelpin::Console console(terminal);
        kelpin::Session session(console);
        session.firstListName = commandLine.listName;
        try {
            kelpin::runProgram(session);
        } catch (const kelpin::Interrupted& interrupted) {
            // Every tagged line is already on disk; the terminal is restored
            // as the terminal object goes.
            return 128 + interrupted.signal;
        }
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelpin: %s\n", error.what());
        return 1;
    }
    return 0;
}
