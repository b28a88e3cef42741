// A small program on the real terminal backend for the end-to-end tests:
// coloured lines, a line of hostile bytes, an 80-column line, a row that a
// 20-row terminal cannot show, a typed name echoed back, and a pause. The
// names "segv" and "bus" make it fault for real instead, as a fault in the
// program would.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "files/mapped_window.h"

namespace {

// A write to a page that allows none: SIGSEGV.
void faultOnAProtectedPage() {
    void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

// A read of a mapped file cut short: SIGBUS, outside the mapped window that
// is open meanwhile (its handler is in place, but the fault is not its own).
void faultOnAFileCutShort() {
    const int fd = open("cut-short.bin", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, 4096) != 0) return;
    const auto window = kelpin::MappedWindow::open(fd);
    void* const mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED || ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const char byte = *static_cast<volatile const char*>(mapped);
}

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
    if (name == "segv") faultOnAProtectedPage();
    if (name == "bus") faultOnAFileCutShort();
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
