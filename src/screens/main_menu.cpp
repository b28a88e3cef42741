#include "screens/main_menu.h"

#include <array>
#include <cstdlib>

#include "console/colours.h"
#include "state/text.h"

namespace kelpin {

namespace {

// The size figure: kilobytes, rounded up.
std::int64_t kilobytes(std::int64_t bytes) { return (bytes + 1023) / 1024; }

struct MenuCommand {
    const char* letter;
    NextScreen screen;
};

constexpr std::array<MenuCommand, 6> commands{{
    {"A", NextScreen::ViewAndTagList},
    {"B", NextScreen::SearchList},
    {"C", NextScreen::ViewTagFile},
    {"D", NextScreen::PrintTagFile},
    {"E", NextScreen::EraseTagFile},
    {"F", NextScreen::Closing},
}};

void drawMenu(Console& console, AppState& state) {
    const std::string status = "KelPin Is Working On The " + state.listName + " File.  File Size Is " +
                               numberText(kilobytes(state.listFile.length())) + " K!";
    const std::string target = "KelPin Will Write Your Tagged Files To " + state.tagName + "!";

    console.clearScreen();
    console.setColour(colour::lightRed, colour::black);
    console.printLine(spaces(2) + "KelPin BBS File View \\ Tag Utility From Trevanik, Sysop Quarvel BBS");
    console.moveTo(3, 1);
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(centred(status));
    console.moveTo(5, 1);
    console.setColour(colour::lightGreen, colour::black);
    console.printLine(centred(target));
    console.moveTo(7, 1);
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(spaces(32) + "KelPin Main Menu");

    const std::array<std::pair<int, std::string>, 6> lines{{
        {colour::lightRed, "<A>  View " + state.listName + " And Tag Files For Your List"},
        {colour::brightWhite, "<B>  Search For Any String In " + state.listName},
        {colour::lightBlue, "<C>  View Your Tagged Information In " + state.tagName},
        {colour::lightRed, "<D>  Print Your Tagged Files To Local Printer"},
        {colour::brightWhite, "<E>  Erase Existing " + state.tagName},
        {colour::lightBlue, "<F>  Exit KelPin And Return To Dos"},
    }};
    int row = 9;
    for (const auto& [foreground, text] : lines) {
        console.moveTo(row++, 1);
        console.setColour(foreground, colour::black);
        console.printLine(spaces(15) + text);
    }
}

}  // namespace

NextScreen showMainMenu(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;
    for (;;) {
        state.listFile.rewind();
        if (session.tagViewerHandle.isOpen()) session.tagViewerHandle.close();
        drawMenu(console, state);
        console.moveTo(15, 16);
        console.setColour(colour::lightMagenta, colour::black);
        const std::string answer = upper(console.ask("<?>  Rub A Key <A - F> "));
        for (const MenuCommand& command : commands) {
            if (answer == command.letter) return command.screen;
        }
        console.beep();
    }
}

}  // namespace kelpin
