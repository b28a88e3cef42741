// A small program on the real terminal backend for the end-to-end tests:
// coloured lines, a line of hostile bytes, an 80-column line, a row that a
// 20-row terminal cannot show, a typed name echoed back, and a pause.
#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/curses_terminal.h"

namespace {

// Bytes that would clear the screen, retitle the window, ring the bell and
// start a C1 control sequence if they reached the terminal unchanged.
const std::string hostileBytes = std::string("<\x1b[2J\x1b]0;PWNED-TITLE\x07\x9b") + '\0' + "\xb3\xdb>";

void run(kelpin::Console& console) {
    console.clearScreen();
    console.setColour(12, 0);
    console.printLine("Light red line");
    console.setColour(9, 0);
    console.printLine("Light blue line");
    console.setColour(10, 0);
    console.printLine("Light green line");
    console.setColour(14, 0);
    console.printLine("Yellow line");
    console.setColour(15, 0);
    console.printLine("Hostile " + hostileBytes);
    console.setColour(13, 0);
    std::string wide = "Wide line";
    wide += std::string(80 - wide.size() - 10, '.');
    wide += "column 80|";
    console.printLine(wide);
    console.moveTo(22, 1);
    console.setColour(10, 0);
    console.printLine("Row 22 is below a 20-row terminal");

    console.moveTo(8, 1);
    console.setColour(11, 0);
    const std::string name = console.readLine("Your name: ");
    console.printLine("Hello, " + name + "!");
    console.printLine("Press a key to end.");
    console.pause(0);
}

}  // namespace

int main() {
    try {
        kelpin::CursesTerminal terminal;
        kelpin::Console console(terminal);
        run(console);
    } catch (const kelpin::Interrupted& interrupted) {
        return 128 + interrupted.signal;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelpin_console_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
