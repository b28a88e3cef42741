#include <cstdio>
#include <exception>
#include <stdexcept>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "program/screen_loop.h"
#include "state/session.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::fputs("kelpin takes no arguments; it asks for the file list's name.\n", stderr);
        return 2;
    }
    try {
        kelpin::CursesTerminal terminal;
        kelpin::Console console(terminal);
        kelpin::Session session(console);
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
